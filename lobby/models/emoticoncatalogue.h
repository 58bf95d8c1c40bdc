#pragma once

// The emoticon catalogue compiled into the program: the 1969 emoticons
// (icon numbers 10001 to 11969) in the 25 tabs of the picker, each tab's
// icons in display order with the code typed in chat for each. The data is
// written by resources/make_emoticon_catalogue.py from the same source as
// the emoticon table resource; nothing is read at start-up.

#include <cstdint>

struct EmoticonTab
{
    const char* name;
    const int32_t* icons;
    const char* const* codes;
    int count;
};

constexpr int kEmoticonTabCount = 25;
constexpr int kFirstEmoticon = 10001;
constexpr int kLastEmoticon = 11969;

extern const EmoticonTab kEmoticonTabs[kEmoticonTabCount];
