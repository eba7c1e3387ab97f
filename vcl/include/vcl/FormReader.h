// Applies a parsed form stream to a component. A component describes the
// properties it can read in a TPropertyTable: each name with the kind of value
// it takes and the setter that stores it. Anything the table does not allow
// (an unknown property, a value of another kind, an integer out of range, an
// unknown identifier or handler) raises EReadError naming property and line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/FormStream.h"

class TPropertyTable {
public:
    // Turns an identifier into the integer it stands for (clBtnFace,
    // DEFAULT_CHARSET); false if it is not one.
    using TIdentToInt = bool (*)(std::string_view Ident, int64_t& Value);

    // An integer within Min..Max, or one of the identifiers IdentToInt knows.
    TPropertyTable& Integer(std::string Name, int64_t Min, int64_t Max,
                            std::function<void(int64_t)> Store, TIdentToInt IdentToInt = nullptr);
    TPropertyTable& String(std::string Name, std::function<void(const std::string&)> Store);
    // True or False.
    TPropertyTable& Boolean(std::string Name, std::function<void(bool)> Store);
    // A set of the named elements (at most 32); Store receives bit i for Elements[i].
    TPropertyTable& Set(std::string Name, std::vector<std::string> Elements,
                        std::function<void(uint32_t)> Store);
    // An event: the name of a method that the class publishes with the
    // parameters of TEvent, bound to the object being read.
    template <class TEvent>
    TPropertyTable& Event(std::string Name, std::function<void(const TEvent&)> Store) {
        return Add(std::move(Name),
                   [Store](const TStreamProperty& property, const TBinding& binding) {
                       const TPublishedMethod& method = FindMethod(property, binding);
                       TEvent handler = method.Bind<TEvent>(binding.Instance);
                       if (!handler)
                           throw Exception("Method " + method.Name() +
                                           " has the wrong parameters for " + property.Name);
                       Store(handler);
                   });
    }

    // Reads the properties of Object, binding events to methods of Instance,
    // whose class is Class.
    void Read(const TStreamObject& Object, const std::string& Context, const TClassInfo& Class,
              TObject* Instance) const;

private:
    struct TBinding {
        const TClassInfo& Class;
        TObject* Instance;
    };
    using TReader = std::function<void(const TStreamProperty&, const TBinding&)>;
    struct TEntry {
        std::string Name;
        TReader Read;
    };

    TPropertyTable& Add(std::string Name, TReader Read);
    static const TPublishedMethod& FindMethod(const TStreamProperty& Property,
                                              const TBinding& Binding);

    std::vector<TEntry> entries_;
};

// Reads a root object into Instance: the object's class must be Class, it may
// have no child objects (none are known), and its properties go through
// Table. Returns the object's name.
std::string ReadComponent(const TStreamObject& Object, const TClassInfo& Class, TObject* Instance,
                          const TPropertyTable& Table);
