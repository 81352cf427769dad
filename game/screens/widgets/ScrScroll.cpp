/*
 * Scrolls a linked widget by passing the button or thumb itself to that widget's OnScroll, with
 * the signed step held in the scroller's value. Update finds the partners by link name, so it has
 * to run once the screen's rows are all read. After that IsOn does the work that depends on time
 * or position: it counts down a held button's repeat and places the thumb for the linked widget's
 * current value. Presses and drags only change the state that these calls read, or send a step.
 */
#include "game/screens/widgets/ScrScroll.h"

#include "game/screens/widgets/ScrScreen.h"

#include <algorithm>

namespace {

constexpr int32_t kRepeatTicks = 30;
constexpr int32_t kFirstRepeatTicks = 150;

// Takes three fields off the row and drops them; neither scroller uses them.
void SkipNames(std::string& row) {
    for (int32_t i = 0; i < 3; ++i)
        PopField(row);
}

} // namespace

bool ScrollByWheel(CScrObj& scroller, CScrObj* linked, bool up) {
    if (!scroller.visible || !linked || !linked->visible || !linked->hot)
        return false;
    // A negative step means up and a positive one down, so of a pair with -1 and 1 just one
    // answers each wheel direction. A step of 0 answers neither.
    if (up ? scroller.value >= 0 : scroller.value <= 0)
        return false;
    linked->OnScroll(&scroller);
    return true;
}

void CScrScroll::ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) {
    CScrObj::ParseRow(screen, row, screenRect);
    repeatTimer = kRepeatTicks;
    linkName = PopField(row);
    SkipNames(row);
}

bool CScrScroll::Update() {
    repeatTimer = kRepeatTicks;
    // Not done in ParseRow, because the linked widget may stand in a later row.
    linked = owner ? owner->FindWidget(linkName) : nullptr;
    return CScrObj::Update();
}

bool CScrScroll::IsOn(int32_t ticks) {
    if (!hot)
        return false;
    // Runs down while the pointer is over the button, pressed or not. From 30, calls with 10 ticks
    // each reach 0 at the third call, which scrolls if the button is held and then starts again at
    // 30.
    repeatTimer -= ticks;
    if (owner && owner->pressed && repeatTimer < 1 && linked)
        linked->OnScroll(this);
    if (repeatTimer < 1)
        repeatTimer = kRepeatTicks;
    return true;
}

int32_t CScrScroll::MouseDown(int32_t, int32_t) {
    // The first repeat waits 150 ticks instead of 30, so a short click gives one step, from Click.
    // The 0 leaves the press open to the widgets after this one.
    repeatTimer = kFirstRepeatTicks;
    return 0;
}

int32_t CScrScroll::Click(int32_t x, int32_t y, bool playSound, std::string&) {
    if (!HitTest(x, y, playSound))
        return kClickNotTaken;
    if (!linked && owner)
        linked = owner->FindWidget(linkName);
    if (linked)
        linked->OnScroll(this);
    return kClickTaken;
}

bool CScrScroll::ScrollLinked(bool up, POINT) {
    return ScrollByWheel(*this, linked, up);
}

std::string CScrScroll::TextForName(const std::string& name) {
    RecheckShown(name);
    return {};
}

void CScrThumb::ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) {
    CScrObj::ParseRow(screen, row, screenRect);
    linkName = PopField(row);
    SkipNames(row);
    // Kept from the row's rectangle, because Update and IsOn overwrite rect and derive its bottom
    // from this height.
    thumbHeight_ = Height();
}

bool CScrThumb::Update() {
    CScrObj* upper = owner ? owner->FindScrollButton(linkName, 0) : nullptr;
    CScrObj* lower = owner ? owner->FindScrollButton(linkName, 1) : nullptr;
    hasButtons_ = upper && lower;
    if (hasButtons_) {
        // The buttons come in row order, which need not be their order on the screen, so the
        // higher one is made the upper end.
        if (lower->rect.top < upper->rect.top)
            std::swap(upper, lower);
        trackLeft = upper->rect.left;
        trackRight = upper->rect.right;
        // With the upper button's bottom at 20, the lower one's top at 100 and a thumb 10 high,
        // trackStart is 21 and lastTop is 89, which keeps the thumb's bottom at 99.
        trackStart = upper->rect.bottom + 1;
        lastTop = lower->rect.top - thumbHeight_ - 1;
        rect = {trackLeft, trackStart, trackRight, trackStart + thumbHeight_};
    }
    dragging = false;
    linked = owner ? owner->FindWidget(linkName) : nullptr;
    return CScrObj::Update();
}

bool CScrThumb::IsOn(int32_t) {
    if (!HasTrack())
        return false;
    const int32_t last = linked->LastItemIndex();
    int32_t top = trackStart;
    // Without this test a list with a single item would divide by 0; the thumb then rests at
    // trackStart. On a track from 21 to 89, value 5 with last index 10 gives 21 + 34 = 55.
    if (last > 0 && lastTop > trackStart) {
        const float share = static_cast<float>(linked->value) / static_cast<float>(last);
        top += static_cast<int32_t>(static_cast<float>(lastTop - trackStart) * share);
    }
    // Holds the thumb in the track when the value lies outside the list. The inner max keeps the
    // bounds in order when the buttons stand too close for the thumb, as clamp requires.
    top = std::clamp(top, trackStart, std::max(trackStart, lastTop));
    rect.top = top;
    rect.bottom = top + thumbHeight_;
    return true;
}

int32_t CScrThumb::MouseDown(int32_t, int32_t) {
    if (hot && HasTrack())
        dragging = true;
    return 0;
}

int32_t CScrThumb::MouseMove(int32_t, int32_t y) {
    if (!dragging || !HasTrack())
        return 0;
    const int32_t last = linked->LastItemIndex();
    const int32_t span = lastTop - trackStart;
    if (last <= 0 || span <= 0) {
        value = 0;
        return 1;
    }
    const int32_t at = std::clamp(y, trackStart, lastTop);
    // OnScroll takes a step and not a position, so the linked widget's current value is
    // subtracted. On a track from 21 to 89 with last index 10, y = 55 means item 5; from value 2
    // the step is 3.
    value = static_cast<int32_t>(static_cast<float>(last) * static_cast<float>(at - trackStart) /
                                 static_cast<float>(span)) -
            linked->value;
    linked->OnScroll(this);
    return 1;
}

int32_t CScrThumb::EndHover(int32_t, int32_t) {
    if (!dragging)
        return 0;
    dragging = false;
    return 1;
}

bool CScrThumb::ScrollLinked(bool up, POINT) {
    return HasTrack() && ScrollByWheel(*this, linked, up);
}

std::string CScrThumb::TextForName(const std::string& name) {
    RecheckShown(name);
    return {};
}
