// Components and their owners; event handlers bound to methods by name.
#include "vcl/Classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records its destruction in a shared log.
class TLogged : public TComponent {
public:
    TLogged(TComponent* Owner, std::string Name, std::vector<std::string>& Log)
        : TComponent(Owner), log_(Log) {
        SetName(std::move(Name));
    }
    // The body runs before the TComponent part is destroyed, so Name() can still be read here, and
    // the entry is in the log before TComponent's destructor starts. That is why an owner's name
    // comes ahead of the names of the components it owns.
    ~TLogged() override { log_.push_back(Name()); }

private:
    // Held by reference and written to during destruction, so the vector must outlive every
    // component given it.
    std::vector<std::string>& log_;
};

TEST(Component, OwnerDestroysWhatItOwnsNewestFirst) {
    std::vector<std::string> log;
    auto* owner = new TLogged(nullptr, "owner", log);
    new TLogged(owner, "first", log);
    auto* second = new TLogged(owner, "second", log);
    new TLogged(second, "grandchild", log);
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->Components(1), second);
    EXPECT_EQ(second->Owner(), owner);
    delete owner;
    // The owner logs itself first, then its components go from the newest: "second", which takes
    // "grandchild" with it before "first" has its turn.
    EXPECT_EQ(log, (std::vector<std::string>{"owner", "second", "grandchild", "first"}));
}

TEST(Component, DestroyedEarlyItLeavesItsOwner) {
    std::vector<std::string> log;
    // Declared after the log, so it is destroyed before it: its destructor still appends to the
    // vector at the end of the test.
    TLogged owner(nullptr, "owner", log);
    auto* child = new TLogged(&owner, "child", log);
    new TLogged(&owner, "other", log);
    delete child;
    // An assertion that ends the test, because the next line reads component 0, which must exist.
    ASSERT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0)->Name(), "other");
    // The owner's own destruction (at the end of the test) deletes only "other";
    // a stale pointer to "child" would be deleted twice and crash here.
}

class TPublisher : public TObject {
public:
    void Changed(TObject* Sender) { senders.push_back(Sender); }
    // Takes a second parameter by reference, so that it differs in shape from Changed and a caller
    // can see the result in its own variable.
    void Resized(TObject* /*Sender*/, int& Width) { Width *= 2; }
    std::vector<TObject*> senders;
};

const TClassInfo& PublisherInfo() {
    // Static, so it is built on the first call and shared by later ones; the tests can therefore
    // compare and keep pointers that FindMethod returns.
    static const TClassInfo info(
        "TPublisher", {{"Changed", &TPublisher::Changed}, {"Resized", &TPublisher::Resized}});
    return info;
}

TEST(PublishedMethods, AreFoundByNameInAnyCase) {
    EXPECT_EQ(PublisherInfo().FindMethod("changed"), PublisherInfo().FindMethod("Changed"));
    ASSERT_NE(PublisherInfo().FindMethod("RESIZED"), nullptr);
    // The entry keeps the spelling it was registered with, not the one it was asked for.
    EXPECT_EQ(PublisherInfo().FindMethod("RESIZED")->Name(), "Resized");
    // A mere beginning of a registered name finds nothing, and the answer is null.
    EXPECT_EQ(PublisherInfo().FindMethod("Change"), nullptr);
}

TEST(PublishedMethods, BindOnlyToEventsOfTheirShape) {
    TPublisher publisher;
    const TPublishedMethod& changed = *PublisherInfo().FindMethod("Changed");
    const TPublishedMethod& resized = *PublisherInfo().FindMethod("Resized");
    using TResizeEvent = TClosure<TObject*, int&>;

    // Bind returns a closure that tests false when the method's parameters differ from the
    // event's, so a mismatch shows without any call being made.
    EXPECT_TRUE(changed.Bind<TNotifyEvent>(&publisher));
    EXPECT_FALSE(changed.Bind<TResizeEvent>(&publisher));
    EXPECT_FALSE(resized.Bind<TNotifyEvent>(&publisher));

    const TResizeEvent onResize = resized.Bind<TResizeEvent>(&publisher);
    int width = 21;
    // The width goes through the closure by reference: Resized doubles 21 in place to 42.
    onResize(nullptr, width);
    EXPECT_EQ(width, 42);

    const TNotifyEvent onChange = changed.Bind<TNotifyEvent>(&publisher);
    TObject sender;
    onChange(&sender);
    EXPECT_EQ(publisher.senders, std::vector<TObject*>{&sender});
}

TEST(Closures, EmptyUntilBound) {
    TNotifyEvent handler;
    EXPECT_FALSE(handler);
    TPublisher publisher;
    handler = TNotifyEvent(&publisher, &TPublisher::Changed);
    EXPECT_TRUE(handler);
    EXPECT_EQ(handler.Object(), &publisher);
}

}  // namespace
