// Holds Super on the shared X server: snapping in every other test process on that display would
// see it, so this suite runs alone.

#include "../ArrangementDragFixture.h"

namespace zendrel::test
{
namespace
{
//==============================================================================
// Super turns snapping off like Alt. The key is pressed on the test's X server through XTest,
// so the view reads it the way it reads a real keyboard.

class FakeSuperKey
{
public:
    FakeSuperKey()
    {
        if (! x11.open ("libX11.so.6") || ! xtest.open ("libXtst.so.6"))
            return;

        openDisplay = (OpenDisplay) x11.getFunction ("XOpenDisplay");
        keysymToKeycode = (KeysymToKeycode) x11.getFunction ("XKeysymToKeycode");
        sync = (Sync) x11.getFunction ("XSync");
        closeDisplay = (CloseDisplay) x11.getFunction ("XCloseDisplay");
        fakeKey = (FakeKey) xtest.getFunction ("XTestFakeKeyEvent");

        if (openDisplay != nullptr && keysymToKeycode != nullptr && sync != nullptr && closeDisplay != nullptr && fakeKey != nullptr)
            display = openDisplay (nullptr);
    }

    ~FakeSuperKey()
    {
        if (display != nullptr)
        {
            set (false);
            closeDisplay (display);
        }
    }

    bool available() const { return display != nullptr; }

    void set (bool down)
    {
        fakeKey (display, keysymToKeycode (display, 0xffeb /* Super_L */), down ? 1 : 0, 0);
        sync (display, 0);
    }

private:
    using OpenDisplay = void* (*) (const char*);
    using KeysymToKeycode = unsigned char (*) (void*, unsigned long);
    using Sync = int (*) (void*, int);
    using CloseDisplay = int (*) (void*);
    using FakeKey = int (*) (void*, unsigned int, int, unsigned long);

    juce::DynamicLibrary x11, xtest;
    OpenDisplay openDisplay = nullptr;
    KeysymToKeycode keysymToKeycode = nullptr;
    Sync sync = nullptr;
    CloseDisplay closeDisplay = nullptr;
    FakeKey fakeKey = nullptr;
    void* display = nullptr;
};

TEST_F (ArrangementDrags, SuperTurnsSnappingOffLikeAlt)
{
    FakeSuperKey super;
    if (! super.available())
        GTEST_SKIP() << "no X server with the XTest extension";

    EXPECT_FALSE (isSuperKeyHeld());
    super.set (true);
    EXPECT_TRUE (isSuperKeyHeld());
    EXPECT_TRUE (isSnapOverrideHeld ({}));

    run ({ "with Super the clip follows the pointer", {}, at (1.5, 0), px (349, 0), 0,
           { "onGestureStart", "onMoveAudioClip a1 A 1.05", "onMoveAudioClip a1 A 1.1", "onMoveAudioClip a1 A 1.15",
             "onMoveAudioClip a1 A 1.2" }, 1 });

    super.set (false);
    EXPECT_FALSE (isSuperKeyHeld());
    EXPECT_DOUBLE_EQ (view->snapTime (1.2, {}), 1.0);
}

} // namespace
} // namespace zendrel::test
