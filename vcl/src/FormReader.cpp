/*
 * Applies a parsed form object to an instance through a table of property readers. The typed
 * methods wrap a Store callback in a reader that checks the value first, and Add puts that reader
 * in the table, which must be filled before ReadComponent runs. ReadComponent checks the class,
 * then has Read match the stream's properties to entries by name. Readers throw plain messages
 * without a position; Read catches them and adds the property's path and line.
 */
#include "vcl/FormReader.h"

namespace {

using TKind = TStreamValue::TKind;

const char* KindName(TKind kind) {
    switch (kind) {
        case TKind::Integer:
            return "an integer";
        case TKind::String:
            return "a string";
        case TKind::Identifier:
            return "an identifier";
        case TKind::Set:
            return "a set";
    }
    return "a value";
}

// Builds messages such as "Integer expected, found a string"; the caller passes the wanted kind as
// it should start the sentence.
[[noreturn]] void WrongKind(const TStreamProperty& property, const char* expected) {
    throw Exception(std::string(expected) + " expected, found " + KindName(property.Value.Kind));
}

}  // namespace

// Returns the table itself so that calls can be chained.
TPropertyTable& TPropertyTable::Add(std::string Name, TReader Read) {
    entries_.push_back({std::move(Name), std::move(Read)});
    return *this;
}

TPropertyTable& TPropertyTable::Integer(std::string Name, int64_t Min, int64_t Max,
                                        std::function<void(int64_t)> Store,
                                        TIdentToInt IdentToInt) {
    // The reader runs after this call has returned, so it captures the limits and callbacks by
    // copy.
    return Add(std::move(Name), [=](const TStreamProperty& property, const TBinding&) {
        const TStreamValue& value = property.Value;
        int64_t number = value.Integer;
        // Without an IdentToInt an identifier falls to the next branch and is refused as the wrong
        // kind.
        if (value.Kind == TKind::Identifier && IdentToInt != nullptr) {
            if (!IdentToInt(value.Text, number))
                throw Exception("Unknown identifier " + value.Text);
        } else if (value.Kind != TKind::Integer) {
            WrongKind(property, "Integer");
        }
        // Both limits are inclusive, and a number that came from an identifier must respect them
        // too.
        if (number < Min || number > Max)
            throw Exception("Value " + std::to_string(number) + " out of range (" +
                            std::to_string(Min) + ".." + std::to_string(Max) + ")");
        Store(number);
    });
}

TPropertyTable& TPropertyTable::String(std::string Name,
                                       std::function<void(const std::string&)> Store) {
    return Add(std::move(Name), [=](const TStreamProperty& property, const TBinding&) {
        if (property.Value.Kind != TKind::String) WrongKind(property, "String");
        Store(property.Value.Text);
    });
}

TPropertyTable& TPropertyTable::Boolean(std::string Name, std::function<void(bool)> Store) {
    return Add(std::move(Name), [=](const TStreamProperty& property, const TBinding&) {
        const TStreamValue& value = property.Value;
        // The parser delivers True and False as ordinary identifiers, so the number 1 or the
        // quoted string 'True' is refused here.
        if (value.Kind != TKind::Identifier) WrongKind(property, "True or False");
        if (SameText(value.Text, "True")) {
            Store(true);
        } else if (SameText(value.Text, "False")) {
            Store(false);
        } else {
            throw Exception("True or False expected, found " + value.Text);
        }
    });
}

TPropertyTable& TPropertyTable::Set(std::string Name, std::vector<std::string> Elements,
                                    std::function<void(uint32_t)> Store) {
    // Each element owns one bit of a uint32_t, and shifting by 32 or more would be undefined.
    if (Elements.size() > 32) throw EInvalidOperation("A set property has at most 32 elements");
    return Add(std::move(Name), [=](const TStreamProperty& property, const TBinding&) {
        if (property.Value.Kind != TKind::Set) WrongKind(property, "Set");
        uint32_t bits = 0;
        for (const std::string& element : property.Value.Elements) {
            // An element's position in Elements is its bit: with A, B, C declared, [C, A] gives 4
            // | 1 = 5. A repeated element sets the same bit again, and [] stores 0.
            size_t index = 0;
            while (index < Elements.size() && !SameText(Elements[index], element)) ++index;
            if (index == Elements.size()) throw Exception("Unknown set element " + element);
            bits |= uint32_t{1} << index;
        }
        Store(bits);
    });
}

const TPublishedMethod& TPropertyTable::FindMethod(const TStreamProperty& Property,
                                                   const TBinding& Binding) {
    // The reference returned below points into the class's own method list, so it must not outlive
    // that class information.
    if (Property.Value.Kind != TKind::Identifier) WrongKind(Property, "Method name");
    const TPublishedMethod* method = Binding.Class.FindMethod(Property.Value.Text);
    if (method == nullptr)
        throw Exception("Method " + Property.Value.Text + " does not exist in " +
                        Binding.Class.Name());
    return *method;
}

void TPropertyTable::Read(const TStreamObject& Object, const std::string& Context,
                          const TClassInfo& Class, TObject* Instance) const {
    const TBinding binding{Class, Instance};
    for (const TStreamProperty& property : Object.Properties) {
        const std::string context = Context + "." + property.Name;
        const TEntry* entry = nullptr;
        // The search does not stop at a match, so of two entries with the same name the one added
        // last wins.
        for (const TEntry& candidate : entries_)
            if (SameText(candidate.Name, property.Name)) entry = &candidate;
        if (entry == nullptr)
            throw EReadError(ReadErrorMessage(context, property.Line,
                                              "Property " + property.Name + " does not exist"));
        // Properties are stored as they are met: when one fails, those before it have already
        // reached the instance.
        try {
            entry->Read(property, binding);
        } catch (const Exception& error) {
            throw EReadError(ReadErrorMessage(context, property.Line, error.Message()));
        }
    }
}

std::string ReadComponent(const TStreamObject& Object, const TClassInfo& Class, TObject* Instance,
                          const TPropertyTable& Table) {
    // An unnamed object is reported under its class name, so the path in a message is not empty.
    const std::string context = Object.Name.empty() ? Object.ClassName : Object.Name;
    if (!SameText(Object.ClassName, Class.Name()))
        throw EReadError(ReadErrorMessage(
            context, Object.Line,
            "Class " + Object.ClassName + " found where " + Class.Name() + " was expected"));
    Table.Read(Object, context, Class, Instance);
    // Only a form is read: it has no controls whose classes could be found.
    if (!Object.Children.empty()) {
        const TStreamObject& child = Object.Children.front();
        throw EReadError(
            ReadErrorMessage(context + "." + (child.Name.empty() ? child.ClassName : child.Name),
                             child.Line, "Class " + child.ClassName + " not found"));
    }
    // Empty when the stream gave a class but no name.
    return Object.Name;
}
