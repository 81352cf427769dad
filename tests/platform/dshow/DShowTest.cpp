/*
 * Plays short generated MP3 files through a DirectShow filter graph and checks loading, rendering,
 * seeking, filter reuse and volume. The fixture initialises COM, creates one graph, and queries it
 * for the control and seeking interfaces, so all three pointers act on the same graph. RenderFile
 * adds a source and connects its output pin; after that a test can run the graph and poll its
 * position with WaitForEnd. Sources returned by RenderFile belong to the test, which must release
 * them before TearDown shuts COM down.
 */
#include "platform/dshow/DShow.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

std::wstring Wide(const std::string& s) {
    // Widens char by char without decoding, which suits the ASCII names used here.
    return std::wstring(s.begin(), s.end());
}

class DShowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IGraphBuilder, reinterpret_cast<void**>(&graph)),
                  S_OK);
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
        dir.Write("tune.mp3", testfiles::SilentMp3(10));
        dir.Write("other.mp3", testfiles::SilentMp3(4));
        dir.Write("text.mp3", "these words are no MPEG audio at all");
    }
    void TearDown() override {
        // The interfaces have to go before CoUninitialize, which ends COM on this thread and
        // balances the CoInitialize in SetUp.
        seeking->Release();
        control->Release();
        graph->Release();
        CoUninitialize();
    }
    std::wstring PathOf(const std::string& name) { return Wide(dir.path() + "/" + name); }
    // Uses EXPECT because the fatal ASSERT macros only work in functions returning void. The pin
    // reference is dropped here, while the source reference passes to the caller.
    IBaseFilter* RenderFile(const std::string& name) {
        const std::wstring path = PathOf(name);
        IBaseFilter* source = nullptr;
        EXPECT_EQ(graph->AddSourceFilter(path.c_str(), path.c_str(), &source), S_OK);
        IPin* pin = nullptr;
        EXPECT_EQ(source->FindPin(L"Output", &pin), S_OK);
        EXPECT_EQ(graph->Render(pin), S_OK);
        pin->Release();
        return source;
    }
    int CountFilters() {
        IEnumFilters* filters = nullptr;
        graph->EnumFilters(&filters);
        int count = 0;
        // Skip returns S_OK as long as there was a filter to pass over, so this counts without
        // taking references to the filters.
        while (filters->Skip(1) == S_OK)
            ++count;
        filters->Release();
        return count;
    }
    bool WaitForEnd() {
        // 100 polls of 20 ms allow about two seconds, while the longest clip lasts about 0.26
        // seconds.
        for (int i = 0; i < 100; ++i) {
            LONGLONG current = 0, stop = 0;
            seeking->GetPositions(&current, &stop);
            if (current == stop)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    TempDir dir;
    IGraphBuilder* graph = nullptr;
    IMediaControl* control = nullptr;
    IMediaSeeking* seeking = nullptr;
};

// A plain TEST without the fixture, so nothing calls CoInitialize first. It relies on other tests
// leaving COM uninitialised on this thread.
TEST(DShowCom, GraphNeedsComOnTheThread) {
    void* graph = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               &graph),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(graph, nullptr);
}

TEST_F(DShowTest, RefusesMissingAndUndecodableFiles) {
    IBaseFilter* source = nullptr;
    const std::wstring missing = PathOf("absent.mp3");
    EXPECT_EQ(graph->AddSourceFilter(missing.c_str(), missing.c_str(), &source),
              HRESULT_FILE_NOT_FOUND);
    const std::wstring text = PathOf("text.mp3");
    EXPECT_EQ(graph->AddSourceFilter(text.c_str(), text.c_str(), &source),
              VFW_E_UNSUPPORTED_STREAM);
    // Both refusals must leave the output pointer null and add nothing to the graph.
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(CountFilters(), 0);
    LONGLONG current = 0;
    EXPECT_EQ(seeking->GetPositions(&current, nullptr), E_NOTIMPL); // nothing rendered
}

TEST_F(DShowTest, PlaysToTheStopPositionAndRewindsWhileRunning) {
    IBaseFilter* source = RenderFile("tune.mp3");
    EXPECT_EQ(CountFilters(), 2); // the source and an audio renderer
    LONGLONG duration = 0;
    ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
    // Ten MPEG frames of 1152 samples make 11520 samples. At 44100 Hz that is 2612244 units of 100
    // ns, rounded down.
    EXPECT_EQ(duration, 11520LL * 10'000'000 / 44100);

    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(WaitForEnd());
    OAFilterState state = 0;
    control->GetState(0, &state);
    EXPECT_EQ(state, State_Running); // a played-out graph keeps running

    LONGLONG zero = 0;
    // Moves only the current position. NoPositioning leaves the stop position alone, so its
    // pointer can be null.
    ASSERT_EQ(seeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr,
                                    AM_SEEKING_NoPositioning),
              S_OK);
    LONGLONG current = 0, stop = 0;
    seeking->GetPositions(&current, &stop);
    EXPECT_LT(current, stop);
    EXPECT_TRUE(WaitForEnd()); // plays again without another Run

    ASSERT_EQ(control->Stop(), S_OK);
    source->Release();
}

TEST_F(DShowTest, RemovingASourceFreesTheRendererForTheNextTrack) {
    IBaseFilter* first = RenderFile("tune.mp3");
    IPin* pin = nullptr;
    first->FindPin(L"Output", &pin);
    // RenderFile has already connected this pin, so a second Render must fail instead of adding
    // another renderer.
    EXPECT_EQ(graph->Render(pin), VFW_E_ALREADY_CONNECTED);
    pin->Release();
    ASSERT_EQ(graph->RemoveFilter(first), S_OK);
    first->Release();
    IBaseFilter* second = RenderFile("other.mp3");
    EXPECT_EQ(CountFilters(), 2); // the renderer was reused
    LONGLONG duration = 0;
    seeking->GetDuration(&duration);
    // Four frames give 4608 samples, or 1044897 units. The duration must follow the new source,
    // not the removed one.
    EXPECT_EQ(duration, 4608LL * 10'000'000 / 44100);
    second->Release();
}

TEST_F(DShowTest, VolumeStaysWithinTheAttenuationRange) {
    IBasicAudio* audio = nullptr;
    ASSERT_EQ(graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio)), S_OK);
    // Volume is attenuation in hundredths of a decibel with 0 as full level, so a positive value
    // is refused. -709 means -7.09 dB and must come back unrounded.
    EXPECT_EQ(audio->put_Volume(1), E_INVALIDARG);
    EXPECT_EQ(audio->put_Volume(-709), S_OK);
    LONG volume = 0;
    audio->get_Volume(&volume);
    EXPECT_EQ(volume, -709);
    audio->Release();
}

} // namespace
