// The two sorts that table loaders use for the lists they build.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct KeyPair {
    int32_t key = 0;
    int32_t value = 0;
};

// Compares without regard to case (A to Z equal a to z); characters from 0x80
// up sort before the ASCII ones, and a text sorts before a longer text that
// begins with it. Negative, zero or positive.
int CompareTextNoCase(const std::string& a, const std::string& b);
// Ascending by CompareTextNoCase; equal texts keep their order.
void SortStrings(std::vector<std::string>& texts);
// Negative, zero or positive as the first key is below, equal to or above the
// second.
int PairKeyCompare(const KeyPair& a, const KeyPair& b);
// Ascending by key; equal keys come out in any order.
void SortPairsByKey(KeyPair* pairs, int count);
