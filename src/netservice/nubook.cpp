// The bookkeeping text of the Ping: "name=value;" per counter the title server asks for.
#include <cstring>
#include <sstream>

#include "base/bytes.h"
#include "card/bookkeep.h"
#include "kulib/credit.h"
#include "netservice/nutext.h"

namespace {

enum Source : uint8_t { kCoin, kBook, kBookDiv60, kFloat, kGuests, kItems };

struct Counter {
    int index;
    const char* name;
    Source source;
    uint32_t at;  // coin word, or byte offset in the bookkeeping record
};

const Counter kCounters[] = {
    {0, "CoinChute1", kCoin, 0},           {1, "CoinChute2", kCoin, 1},
    {2, "TotalCoin", kCoin, 4},            {3, "CoinCredit", kCoin, 5},
    {4, "ServiceCredit", kCoin, 6},        {5, "TotalCredit", kCoin, 7},
    {10, "TotalPowerOnTime", kBookDiv60, 4}, {11, "TotalPlayTime", kBook, 12},
    {12, "TimeOfBattle", kBook, 152},      {13, "TimeOfBattleSingle", kBook, 156},
    {14, "TimeOfCustomize", kBook, 160},   {15, "TimeOfTutorial", kBook, 164},
    {16, "AveragePlayTime", kFloat, 16},   {20, "NumberOfGames", kBook, 184},
    {21, "NumberOfStartCard", kBook, 188}, {22, "NumberOfStartGuest", kGuests, 0},
    {23, "NumberOfStartSeq0", kBook, 200}, {24, "NumberOfContinueSeq0", kBook, 252},
    {25, "NumberOfStartSeq1", kBook, 208}, {26, "NumberOfContinueSeq1", kBook, 260},
    {27, "NumberOfStartSeq2", kBook, 196}, {28, "NumberOfContinueSeq2", kBook, 248},
    {29, "NumberOfGamePointBonus", kBook, 288}, {30, "AccountingCount", kBook, 300},
    {31, "NumberOfStartSeq3", kBook, 204}, {32, "NumberOfContinueSeq3", kBook, 256},
    {40, "TotalItem", kItems, 0},          {41, "BoughtItemParts", kBook, 308},
    {42, "BoughtItemColor", kBook, 312},   {43, "BoughtItemChara", kBook, 316},
    {44, "TotalGamePoint", kBook, 324},    {45, "ExpendGamePoint", kBook, 328},
    {46, "ExpendGamePointParts", kBook, 332}, {47, "ExpendGamePointColor", kBook, 336},
    {48, "ExpendGamePointChara", kBook, 340}, {49, "NumberOfErrDisconnect", kBook, 696},
};

}  // namespace

bool bookkeep_text_append(std::string& text, int index) {
    // A source not ready yet (credit module before its set-up) reads as zeros.
    uint32_t coin[8] = {};
    kuCreditGetCoinCounter(coin);
    const Counter* c = nullptr;
    for (const Counter& k : kCounters)
        if (k.index == index) c = &k;
    if (!c) return false;
    uint8_t book[BOOKKEEP_SIZE] = {};
    if (c->source != kCoin) bookkeep_record_copy(book);
    auto word = [&](uint32_t ofs) { return bytes::get_u32le(book + ofs); };
    std::ostringstream v;
    switch (c->source) {
    case kCoin: v << int32_t(coin[c->at]); break;
    case kBook: v << int32_t(word(c->at)); break;
    case kBookDiv60: v << int32_t(word(c->at) / 60u); break;
    case kFloat: {
        float f;
        const uint32_t bits = word(c->at);
        std::memcpy(&f, &bits, 4);
        v << f;
        break;
    }
    case kGuests: v << int32_t(word(184) - word(188)); break;
    case kItems: v << int32_t(word(308) + word(312) + word(316)); break;
    }
    text += c->name;
    text += "=";
    text += v.str();
    text += ";";
    return true;
}
