/*
 * Checks how a device plays, finds and frees force-feedback effects, by recording the calls that
 * reach the DirectInput interfaces. FakeDevice and FakeEffect write into one shared Journal, so
 * the order between stopping and starting can be compared as a list of texts. The fixture puts the
 * fake behind a QVInputDevice and takes it away again after the effects are cleared. The last test
 * does without the fakes and uses the mouse that InitializeDevices finds.
 */
#include "engine/core/input/QVInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quorvane {
namespace {

// Records what the device layer is asked to do.
struct Journal {
    std::vector<std::string> calls;
};

// A counted effect that starts with one reference, which the node or AddEffect call given the
// pointer takes over. It deletes itself when the last reference goes, so it must be made with new.
class FakeEffect : public IDirectInputEffect {
public:
    // The start result lets a test make one chosen part of an effect fail.
    FakeEffect(Journal* journal, std::string name, HRESULT startResult = DI_OK)
        : journal_(journal), name_(std::move(name)), startResult_(startResult) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        journal_->calls.push_back("release " + name_);
        // The count is kept in a local because refs_ is gone once the object has deleted itself.
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT Start(DWORD iterations, DWORD) override {
        // Logged before the result is returned, so a start that fails still shows in the journal.
        journal_->calls.push_back("start " + name_ + " x" + std::to_string(iterations));
        return startResult_;
    }
    HRESULT Stop() override { return DI_OK; }

private:
    Journal* journal_;
    std::string name_;
    HRESULT startResult_;
    ULONG refs_ = 1;
};

// A force-feedback device whose stop-all command succeeds or fails on demand.
class FakeDevice : public IDirectInputDevice8A {
public:
    explicit FakeDevice(Journal* journal) : journal_(journal) {}
    HRESULT stopAllResult = DI_OK;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // AddRef and Release return fixed numbers and free nothing, since the fake is a plain member
    // of the fixture.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetCapabilities(DIDEVCAPS*) override { return DI_OK; }
    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA, void*, DWORD) override { return DI_OK; }
    HRESULT SetProperty(DIPROPID, const DIPROPHEADER*) override { return DI_OK; }
    HRESULT Acquire() override { return DI_OK; }
    HRESULT Unacquire() override { return DI_OK; }
    HRESULT GetDeviceState(DWORD, void*) override { return DI_OK; }
    HRESULT GetDeviceData(DWORD, DIDEVICEOBJECTDATA*, DWORD*, DWORD) override { return DI_OK; }
    HRESULT SetDataFormat(const DIDATAFORMAT*) override { return DI_OK; }
    HRESULT SetCooperativeLevel(HWND, DWORD) override { return DI_OK; }
    HRESULT Poll() override { return DI_OK; }
    // Creating effects is refused, so the parts used in these tests are handed in as ready
    // FakeEffect objects.
    HRESULT CreateEffect(REFGUID, const DIEFFECT*, IDirectInputEffect**, IUnknown*) override {
        return DIERR_UNSUPPORTED;
    }
    // The command is logged even when it fails, and stopAllResult is the answer to whatever
    // command arrives.
    HRESULT SendForceFeedbackCommand(DWORD command) override {
        journal_->calls.push_back(command == DISFFC_STOPALL ? "stop all" : "command");
        return stopAllResult;
    }
    // A successful answer is what makes the device's own GetForceFeedbackState return true in the
    // first test.
    HRESULT GetForceFeedbackState(DWORD* state) override {
        *state = DIGFFS_STOPPED;
        return DI_OK;
    }
    // Succeeds without calling the callback, so LoadEffect ends with an effect that has no nodes.
    HRESULT EnumEffectsInFile(const char*, LPDIENUMEFFECTSINFILECALLBACK, void*, DWORD) override {
        return DI_OK; // an effect file without effects
    }

private:
    Journal* journal_;
};

class ForceFeedbackTest : public testing::Test {
protected:
    void SetUp() override { device.device = &fake; }
    void TearDown() override {
        // Releasing the parts writes to the journal, so the effects go while it still exists.
        device.effects.clear();
        device.device = nullptr; // the fake is not reference counted
    }
    Journal journal;
    FakeDevice fake{&journal};
    QVInputDevice device;
};

// Part b fails to start, and part c after it is not tried: the journal ends with b. When the
// stop-all command itself fails, no part starts at all. A null effect is accepted and ignored.
TEST_F(ForceFeedbackTest, PlayingStopsEverythingThenStartsEachPartOnceInOrder) {
    auto* first = new FakeEffect(&journal, "a");
    // AddEffect makes the first node from the given interface; the further nodes are appended by
    // hand to get an effect of three parts.
    QVForceFeedbackEffect* effect = device.AddEffect("rumble", first);
    effect->nodes.push_back(std::make_unique<QVForceFeedbackEffectNode>(
        new FakeEffect(&journal, "b", DIERR_INPUTLOST)));
    effect->nodes.push_back(
        std::make_unique<QVForceFeedbackEffectNode>(new FakeEffect(&journal, "c")));
    device.PlayEffect(effect);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"stop all", "start a x1", "start b x1"}));

    journal.calls.clear();
    fake.stopAllResult = DIERR_INPUTLOST;
    device.PlayEffect(effect);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"stop all"})); // nothing starts
    device.PlayEffect(nullptr);
    EXPECT_TRUE(device.GetForceFeedbackState());
}

// Loading the same file twice makes two separate effects, and the search returns the earlier one
// until it is freed. The comparison minds upper and lower case. Playing an effect without nodes
// still stops whatever is running, and freeing null removes nothing.
TEST_F(ForceFeedbackTest, EffectsAreFoundByExactNameAndFreedOneByOne) {
    QVForceFeedbackEffect* first = device.LoadEffect("Effects\\Hit.ffe");
    QVForceFeedbackEffect* second = device.LoadEffect("Effects\\Hit.ffe");
    EXPECT_TRUE(first->nodes.empty());
    EXPECT_EQ(device.FindEffect("Effects\\Hit.ffe"), first);
    EXPECT_EQ(device.FindEffect("effects\\hit.ffe"), nullptr);
    device.PlayEffect(first);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"stop all"}));

    device.FreeEffect(first);
    ASSERT_EQ(device.effects.size(), 1u);
    EXPECT_EQ(device.FindEffect("Effects\\Hit.ffe"), second);
    device.FreeEffect(nullptr);
    EXPECT_EQ(device.effects.size(), 1u);
}

// One release is expected, the one that gives back the reference the effect was created with.
TEST_F(ForceFeedbackTest, FreeingAnEffectReleasesItsInterfaces) {
    QVForceFeedbackEffect* effect = device.AddEffect("push", new FakeEffect(&journal, "p"));
    device.FreeEffect(effect);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"release p"}));
}

// Loading a file that cannot be used still returns an effect, only without nodes, so a caller may
// play the result without testing it for null.
TEST(ForceFeedbackNoDevice, ASystemMouseHasNoForceFeedback) {
    QVInput input;
    input.InitializeDevices();
    QVInputDevice* mouse = input.FindFirstDevice(INPUT_DEVICE_MOUSE);
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->hasForceFeedback, 0);
    EXPECT_FALSE(mouse->GetForceFeedbackState());
    QVForceFeedbackEffect* effect = mouse->LoadEffect("missing.ffe");
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->nodes.empty());
    mouse->PlayEffect(effect); // the stop-all command fails: nothing starts, nothing breaks
    input.FreeDevices();
}

} // namespace
} // namespace Quorvane
