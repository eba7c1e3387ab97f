// The root classes: objects, components with an owner, and event handlers
// bound to their object (the framework's closures), with the small amount of
// class information that C++ cannot tell at run time.
#pragma once

#include <any>
#include <string>
#include <string_view>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
};

// A component belongs to its owner, which destroys it, newest first, when it
// is destroyed itself. A component destroyed earlier leaves its owner's list.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* Owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int Index) const { return components_.at(static_cast<size_t>(Index)); }

    const std::string& Name() const { return name_; }
    void SetName(std::string Name) { name_ = std::move(Name); }

protected:
    // Destroys the owned components now; a derived destructor calls it while
    // the derived part still exists, for components that call back into it.
    void DestroyComponents();

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
    std::string name_;
};

// An event handler: one method bound to its object. A class's method is
// stored as a method of TObject, which its object derives from, so one event
// type holds handlers of any class.
template <class... TArgs>
class TClosure {
public:
    using TMethod = void (TObject::*)(TArgs...);

    TClosure() = default;
    TClosure(TObject* Object, TMethod Method) : object_(Object), method_(Method) {}
    template <class TClass>
    TClosure(TClass* Object, void (TClass::*Method)(TArgs...))
        : object_(Object), method_(static_cast<TMethod>(Method)) {}

    explicit operator bool() const { return object_ != nullptr && method_ != nullptr; }
    void operator()(TArgs... Args) const { (object_->*method_)(Args...); }

    TObject* Object() const { return object_; }
    TMethod Method() const { return method_; }

private:
    TObject* object_ = nullptr;
    TMethod method_ = nullptr;
};

using TNotifyEvent = TClosure<TObject*>;

// A method that a class publishes under its name, so that a form stream can
// bind an event to it ("OnClose = FormClose"). It keeps its parameter list, so
// binding it to an event of another shape is refused.
class TPublishedMethod {
public:
    template <class TClass, class... TArgs>
    TPublishedMethod(std::string Name, void (TClass::*Method)(TArgs...))
        : name_(std::move(Name)),
          method_(static_cast<typename TClosure<TArgs...>::TMethod>(Method)) {}

    const std::string& Name() const { return name_; }

    // The handler of event type TEvent on Object, or an empty one if the
    // method's parameters are not those of TEvent.
    template <class TEvent>
    TEvent Bind(TObject* Object) const {
        if (auto* method = std::any_cast<typename TEvent::TMethod>(&method_))
            return TEvent(Object, *method);
        return TEvent();
    }

private:
    std::string name_;
    std::any method_;
};

// What the framework needs to know of a class that C++ cannot tell it: its
// name (which names its form resource) and the methods it publishes.
class TClassInfo {
public:
    TClassInfo(std::string Name, std::vector<TPublishedMethod> Methods)
        : name_(std::move(Name)), methods_(std::move(Methods)) {}

    const std::string& Name() const { return name_; }
    // Method names are matched without regard to case, as identifiers are.
    const TPublishedMethod* FindMethod(std::string_view Name) const;

private:
    std::string name_;
    std::vector<TPublishedMethod> methods_;
};
