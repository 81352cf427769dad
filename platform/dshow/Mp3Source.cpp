/*
 * Decodes an MP3 through libmpg123 into 16-bit frames on demand. Open sets up the decoder handle,
 * and only a handle that passes its checks reaches a source, which then owns and frees it. FindPin
 * hands out the pin, and OwnerOf turns such a pin back into its source. Decode and Seek work on
 * the same handle, so a seek moves where the next decode starts.
 */
#include "platform/dshow/Mp3Source.h"

#include <cstring>
#include <mpg123.h>

namespace plat {

// The output pin lives inside its filter and shares its reference count.
class Mp3Source::OutputPin : public IPin {
public:
    explicit OutputPin(Mp3Source* owner) : owner_(owner) {}
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!(riid == IID_IUnknown) && !(riid == IID_IPin))
            return E_NOINTERFACE;
        AddRef();
        *object = this;
        return S_OK;
    }
    // A reference to the pin keeps the whole filter alive, because the pin is deleted only in the
    // filter's destructor.
    ULONG AddRef() override { return owner_->AddRef(); }
    ULONG Release() override { return owner_->Release(); }
    HRESULT QueryDirection(PIN_DIRECTION* direction) override {
        if (!direction)
            return E_POINTER;
        *direction = PINDIR_OUTPUT;
        return S_OK;
    }
    HRESULT ConnectedTo(IPin** other) override {
        if (other)
            *other = nullptr;
        // The peer is null either way; the code alone tells a connected pin (E_NOTIMPL) from an
        // unconnected one.
        return owner_->downstream ? E_NOTIMPL : VFW_E_NOT_FOUND;
    }
    Mp3Source* Owner() const { return owner_; }

private:
    Mp3Source* owner_;
};

namespace {

bool gLibraryReady = [] { return mpg123_init() == MPG123_OK; }();

// Clears the handle's format list, then allows mono and stereo signed 16-bit at each rate the
// library lists. It runs before mpg123_open so that the stream's first format is already chosen
// from this list.
void AcceptSigned16(mpg123_handle* handle) {
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
}

} // namespace

Mp3Source::Mp3Source(mpg123_handle* handle) : handle_(handle), pin_(new OutputPin(this)) {}

Mp3Source::~Mp3Source() {
    delete pin_;
    mpg123_close(handle_);
    mpg123_delete(handle_);
}

Mp3Source* Mp3Source::Open(const std::string& path, HRESULT* result) {
    *result = VFW_E_UNSUPPORTED_STREAM;
    mpg123_handle* handle = gLibraryReady ? mpg123_new(nullptr, nullptr) : nullptr;
    if (!handle)
        return nullptr;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    AcceptSigned16(handle);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open(handle, path.c_str()) != MPG123_OK) {
        *result = HRESULT_FILE_NOT_FOUND;
        mpg123_delete(handle);
        return nullptr;
    }
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK ||
        encoding != MPG123_ENC_SIGNED_16 || channels < 1 || channels > 2) {
        mpg123_close(handle);
        mpg123_delete(handle);
        return nullptr;
    }
    // Walks the frames of the whole file so that mpg123_length can give an exact length instead of
    // an estimate.
    mpg123_scan(handle);
    auto* source = new Mp3Source(handle);
    source->rate_ = rate;
    source->channels_ = channels;
    const off_t length = mpg123_length(handle);
    source->length_ = length >= 0 ? static_cast<int64_t>(length) : -1;
    *result = S_OK;
    return source;
}

HRESULT Mp3Source::FindPin(const wchar_t* id, IPin** pin) {
    if (!pin)
        return E_POINTER;
    *pin = nullptr;
    if (!id || std::wcscmp(id, L"Output") != 0)
        return VFW_E_NOT_FOUND;
    pin_->AddRef();
    *pin = pin_;
    return S_OK;
}

Mp3Source* Mp3Source::OwnerOf(IPin* pin) {
    auto* output = dynamic_cast<OutputPin*>(pin);
    return output ? output->Owner() : nullptr;
}

int64_t Mp3Source::Decode(int16_t* out, int64_t frames) {
    // Stereo takes 2 * 2 = 4 bytes a frame, so a request for 1000 frames reads up to 4000 bytes.
    const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(channels_);
    size_t done = 0;
    const int rc = mpg123_read(handle_, out, static_cast<size_t>(frames) * frameBytes, &done);
    // These two further codes are not errors, so bytes delivered along with them still count.
    if (rc != MPG123_OK && rc != MPG123_DONE && rc != MPG123_NEW_FORMAT)
        return 0;
    return static_cast<int64_t>(done / frameBytes);
}

bool Mp3Source::Seek(int64_t frame) {
    return mpg123_seek(handle_, static_cast<off_t>(frame), SEEK_SET) >= 0;
}

} // namespace plat
