// The typed command accessors. Every accessor is one line over two engines:
// `set` stores its items, kind by kind, in the order they are given; `get`
// checks the command against the signature's descriptor and hands items out.

#include "zan_cmd.h"

#include "zan_log.h"
#include "zan_protocol.h"
#include "zan_transfer_file.h"

#include <cstdio>
#include <cstring>

namespace {

// How strictly matches compares a command's type mask with the signature's. Signatures made of
// single items use Equal, so an extra kind makes the getter refuse. Signatures with an array use
// one of the looser tests or, in kASL2AL, an optional bit, because an empty array leaves its
// kind's bit clear.
enum MaskTest : uint8_t {
    Equal,      // the mask equals the signature's (bits in `optional` may be absent)
    BitsSet,    // the signature's bits are set; others may be too
    NumberOnly, // only the command number is checked
};

// What one getter demands of a command before it hands items out. It is constant data so that get
// can take it as a template argument and check it at compile time. For k2S3L2W the fields read:
// mask 0x23 (buffers 0x20, longs 0x02, shorts 0x01), nothing optional, at least 2 buffers, 3 longs
// and 2 shorts.
struct Signature
{
    const char* tag;  // names the signature in the mismatch message
    // Doubles as part of a printf format. The mismatch function scans it for words starting with
    // Num to choose which counts to pass, so each %d here must follow a name known there, and no
    // more than four are served.
    const char* tail; // names the counts the message shows, in its order
    MaskTest test;
    // Made of ZAN_Cmd's k...Bit values. For an Equal signature without optional bits, get verifies
    // at compile time that it names the same kinds as the getter's out-items.
    uint8_t mask;
    // An array of count 0 clears its kind's bit, so a kind fed only by arrays
    // may be absent from a well-formed command: the getter reads it as empty.
    uint8_t optional;
    // A kind with a single item stays at 0, since its mask bit already stands for it. A kind whose
    // single items are followed by an ArrayOut may stay at 0 too, because that step refuses when
    // the items before it are short. There is no minimum for 64-bit longs; the signatures take at
    // most one of them.
    uint8_t buffers, longs, shorts; // counts below which the getter refuses
};

// Setter items beside the plain values (u16, u32, u64, const char*).
template <class T>
struct ArrayIn
{
    uint16_t count;
    // Borrowed, not copied: the run built from this item keeps the pointer, so the array must stay
    // alive until set returns.
    const T* items;
};
// One buffer with an explicit length, for bytes that may contain 0 and so cannot go as a
// NUL-terminated string. A run takes the addresses of both fields and treats them as one-entry
// arrays of data and sizes, so the struct itself must outlive the set call.
struct SizedIn
{
    const char* data;
    uint32_t size;
};

// Getter items beside the plain out-pointers (u16*, u32*, u64*, char**).
template <class T>
struct ArrayOut // the kind's items after those already handed out
{
    uint16_t* count;
    T** items;
};
// Needed where two arrays of one kind lie back to back: the number of items left cannot show where
// the first ends. The setter sends each length as a short, and countShort is the index of that
// short within the command's shorts.
template <class T>
struct CountedOut // the next items of the kind, as many as a short says
{
    uint16_t* count;
    T** items;
    uint16_t countShort;
};
// Either pointer may be null, and that half is then not written; the buffer still counts as handed
// out.
struct SizedOut
{
    uint32_t* size;
    char** data;
};
// Names its short by index and leaves the running count of shorts alone. GetCommand_3SAS2AL5W
// needs this because its last short is number 6, behind the array lengths at 4 and 5, which the
// plain steps for w1 to w4 never pass over.
struct QuietShortOut // a trailing optional short: 0 without a message when absent
{
    uint16_t* value;
    uint16_t index;
};

// Maps an item type to its mask bit. The primary template has no body, so an out-item of a type
// without a specialization, such as float, stops the build instead of giving a wrong mask.
template <class T>
struct KindBit;
template <>
struct KindBit<uint16_t>
{
    static constexpr uint8_t value = ZAN_Cmd::kShortsBit;
};
template <>
struct KindBit<uint32_t>
{
    static constexpr uint8_t value = ZAN_Cmd::kLongsBit;
};
template <>
struct KindBit<uint64_t>
{
    static constexpr uint8_t value = ZAN_Cmd::kLong64sBit;
};
// Buffers are keyed by char*, the element type of the buffer list. A getter's char** for one
// string and ArrayOut<char*> for several both resolve to this entry.
template <>
struct KindBit<char*>
{
    static constexpr uint8_t value = ZAN_Cmd::kBuffersBit;
};

// The same mapping, but from a getter's out-item instead of its element type. A new sort of
// out-item needs a specialization here and a matching step overload in Walk.
template <class O>
struct OutBit;
template <class T>
struct OutBit<T*>
{
    static constexpr uint8_t value = KindBit<T>::value;
};
template <class T>
struct OutBit<ArrayOut<T>>
{
    static constexpr uint8_t value = KindBit<T>::value;
};
template <class T>
struct OutBit<CountedOut<T>>
{
    static constexpr uint8_t value = KindBit<T>::value;
};
template <>
struct OutBit<SizedOut>
{
    static constexpr uint8_t value = ZAN_Cmd::kBuffersBit;
};
template <>
struct OutBit<QuietShortOut>
{
    static constexpr uint8_t value = ZAN_Cmd::kShortsBit;
};

// Joins the mask bits of a getter's out-items; several items of one kind add its bit just once.
// For <char**, uint32_t*, uint16_t*> the fold gives 0 | 0x20 | 0x02 | 0x01 = 0x23, which is the
// mask of kSLW.
template <class... Outs>
constexpr uint8_t maskOf()
{
    return uint8_t((0 | ... | OutBit<Outs>::value));
}

// The length to send for an array whose reader will cut it out by CountedOut. A null array
// contributes no items, so it must be announced as 0 whatever count the caller gave; otherwise the
// reader would take items of the following array for this one.
constexpr uint16_t carried(uint16_t count, const uint32_t* items) { return items ? count : 0; }

// Log texts shared by the array signatures further down.
constexpr const char* kL_ = "NumLongs=%d\n";
constexpr const char* kLS = "NumLongs=%d, NumShorts=%d\n";
constexpr const char* kBL = "NumBufs=%d, NumLongs=%d\n";
constexpr const char* kBLS = "NumBufs=%d, NumLongs=%d, NumShorts=%d\n";

// The values run: name, log text, mask test, mask, optional bits, then the least counts of
// buffers, longs and shorts. A mask adds up its kinds: kSXLW has 0x20 + 0x04 + 0x02 + 0x01 = 0x27.
// The counts are lower bounds, so surplus items of an expected kind pass unnoticed, and the order
// in which the kinds are spelled in a name is not checked, because the command does not record it.
constexpr Signature kL{"L", "NumLongs=%d\n", Equal, 0x02, 0, 0, 0, 0};
constexpr Signature kLW{"LW", "NumLongs=%d\n, NumShorts=%d\n", Equal, 0x03, 0, 0, 0, 0};
constexpr Signature k2L{"2L", "NumLongs=%d\n", Equal, 0x02, 0, 0, 2, 0};
constexpr Signature k3L{"3L", "NumLongs=%d\n", Equal, 0x02, 0, 0, 3, 0};
constexpr Signature k5L{"5L", "NumLongs=%d\n", Equal, 0x02, 0, 0, 5, 0};
constexpr Signature k8L{"8L", "NumLongs=%d\n", Equal, 0x02, 0, 0, 8, 0};
constexpr Signature kL2W{"L2W", "NumLongs=%d, NumShorts=%d\n", Equal, 0x03, 0, 0, 0, 2};
constexpr Signature kL3W{"L3W", "NumLongs=%d, NumShorts=%d\n", Equal, 0x03, 0, 0, 0, 3};
constexpr Signature k2LW{"2LW", "NumLongs=%d, NumShorts=%d\n", Equal, 0x03, 0, 0, 2, 0};
constexpr Signature kXL{"XL", "NumLong64s=%d, NumLongs=%d\n", Equal, 0x06, 0, 0, 0, 0};
constexpr Signature kS{"S", "NumBufs=%d\n", Equal, 0x20, 0, 0, 0, 0};
constexpr Signature kSW{"SW", "NumBufs=%d, NumShorts=%d\n", Equal, 0x21, 0, 0, 0, 0};
constexpr Signature kSL{"SL", "NumBufs=%d, NumLongs=%d\n", Equal, 0x22, 0, 0, 0, 0};
constexpr Signature kSLW{"SLW", "NumBufs=%d, NumLongs=%d, NumShorts=%d\n", Equal, 0x23, 0, 0, 0, 0};
constexpr Signature kSL2W{"SL2W", "NumBufs=%d, NumLongs=%d, NumShorts=%d\n", Equal, 0x23, 0, 0, 0, 2};
constexpr Signature kSL3W{"SL3W", "NumBufs=%d, NumLongs=%d, NumShorts=%d\n", Equal, 0x23, 0, 0, 0, 3};
constexpr Signature kS2L{"S2L", "NumBufs=%d, NumLongs=%d\n", Equal, 0x22, 0, 0, 2, 0};
constexpr Signature kS2LW{"S2LW", "NumBufs=%d, NumLongs=%d, NumShorts=%d\n", Equal, 0x23, 0, 0, 2, 0};
constexpr Signature kS2L3W{"S2L3W", "NumBufs=%d, NumLongs=%d, NumShorts=%d\n", Equal, 0x23, 0, 0, 2, 3};
constexpr Signature kS3L{"S3L", "NumBufs=%d, NumLongs=%d\n", Equal, 0x22, 0, 0, 3, 0};
constexpr Signature kS3L2W{"S3L2W", "NumBufs=%d, NumLongs=%d, NumShorts=%d\n", Equal, 0x23, 0, 0, 3, 2};
constexpr Signature kS3L3W{"S3L3W", "NumBufs=%d, NumLongs=%d, NumShorts=%d\n", Equal, 0x23, 0, 0, 3, 3};
constexpr Signature kS6LW{"S6LW", "NumBufs=%d, NumLongs=%d, NumShorts=%d\n", Equal, 0x23, 0, 0, 6, 0};
constexpr Signature kSX{"SX", "NumBufs=%d, NumLong64s=%d\n", Equal, 0x24, 0, 0, 0, 0};
constexpr Signature kSXL{"SXL", "NumBufs=%d, NumLong64s=%d, NumLongs=%d\n", Equal, 0x26, 0, 0, 0, 0};
constexpr Signature kSXLW{"SXLW", "NumBufs=%d, NumLong64s=%d, NumLongs=%d, NumShorts=%d\n", Equal, 0x27, 0, 0, 0, 0};
constexpr Signature k2S{"2S", "NumBufs=%d\n", Equal, 0x20, 0, 2, 0, 0};
constexpr Signature k2SW{"2SW", "NumBufs=%d\n", Equal, 0x21, 0, 2, 0, 0};
constexpr Signature k2SL{"2SL", "NumBufs=%d, NumLongs=%d\n", Equal, 0x22, 0, 2, 0, 0};
constexpr Signature k2SLW{"2SLW", "NumBufs=%d, NumLongs=%d\n", Equal, 0x23, 0, 2, 0, 0};
constexpr Signature k2SL2W{"2SL2W", "NumBufs=%d, NumShorts=%d\n", Equal, 0x23, 0, 2, 0, 2};
constexpr Signature k2SL3W{"2SL3W", "NumBufs=%d, NumShorts=%d\n", Equal, 0x23, 0, 2, 0, 3};
constexpr Signature k3SL{"3SL", "NumBufs=%d, NumLongs=%d\n", Equal, 0x22, 0, 3, 0, 0};
constexpr Signature k3S2L{"3S2L", "NumBufs=%d, NumLongs=%d\n", Equal, 0x22, 0, 3, 2, 0};
constexpr Signature k2S2L{"2S2L", "NumBufs=%d, NumLongs=%d\n", Equal, 0x22, 0, 2, 2, 0};
constexpr Signature k2S2L2W{"2S2L2W", "NumBufs=%d, NumLongs=%d, NumShorts=%d\n", Equal, 0x23, 0, 2, 2, 2};
constexpr Signature k2S3L{"2S3L", "NumBufs=%d, NumLongs=%d\n", Equal, 0x22, 0, 2, 3, 0};
constexpr Signature k2S3LW{"2S3LW", "NumBufs=%d, NumLongs=%d, NumShorts=%d\n", Equal, 0x23, 0, 2, 3, 0};
constexpr Signature k2S3L2W{"2S3L2W", "NumBufs=%d, NumLongs=%d, NumShorts=%d\n", Equal, 0x23, 0, 2, 3, 2};
constexpr Signature k2S3L3W{"2S3L3W", "NumBufs=%d, NumLongs=%d, NumShorts=%d\n", Equal, 0x23, 0, 2, 3, 3};
constexpr Signature k2S4L{"2S4L", "NumBufs=%d, NumLongs=%d\n", Equal, 0x22, 0, 2, 4, 0};
constexpr Signature k2SXL{"2SXL", "NumBufs=%d, NumLong64s=%d, NumLongs=%d\n", Equal, 0x26, 0, 2, 0, 0};
constexpr Signature k2SXLW{"2SXLW", "NumBufs=%d, NumLong64s=%d, NumLongs=%d\n", Equal, 0x27, 0, 2, 0, 0};
constexpr Signature k2SX2L{"2SX2L", "NumBufs=%d, NumLongs=%d\n", Equal, 0x26, 0, 2, 2, 0};
constexpr Signature k2SX2LW{"2SX2LW", "NumBufs=%d, NumLongs=%d, NumShorts=%d\n", Equal, 0x27, 0, 2, 2, 0};
constexpr Signature k2SXL2W{"2SXL", "NumBufs=%d, NumLong64s=%d, NumLongs=%d, NumShorts=%d\n", Equal, 0x27, 0, 2, 0, 2};
constexpr Signature k2SX2L2W{"2SX2L2W", "NumBufs=%d, NumLongs=%d, NumShorts=%d\n", Equal, 0x27, 0, 2, 2, 2};
constexpr Signature k2SX3L2W{"2SX3L2W", "NumBufs=%d, NumLongs=%d, NumShorts=%d\n", Equal, 0x27, 0, 2, 3, 2};
constexpr Signature k3S3L3W{"3S3L3W", "NumBufs=%d, NumLongs=%d, NumShorts=%d\n", Equal, 0x23, 0, 3, 3, 3};
constexpr Signature k2S3LX{"2S3LX", "NumBufs=%d, NumLongs=%d\n", Equal, 0x26, 0, 2, 3, 0};
constexpr Signature k3S3L{"3S3L", "NumBufs=%d, NumLongs=%d\n", Equal, 0x22, 0, 3, 3, 0};
constexpr Signature k3S2LX{"3S2LX", "NumBufs=%d, NumLongs=%d\n", Equal, 0x26, 0, 3, 2, 0};
// With only the number checked, a command without any longs passes too, and the getter then
// reports an empty array.
constexpr Signature kAL{"AL", kL_, NumberOnly, 0, 0, 0, 0, 0};
// Asks for the longs bit but not for three longs. The shortage is caught later: the three single
// items move the position to 3, and with only 2 longs present the ArrayOut step finds 3 > 2 and
// refuses.
constexpr Signature k3LAL{"3LAL", kL_, BitsSet, 0x02, 0, 0, 0, 0};
constexpr Signature kLALW{"LALW", kLS, BitsSet, 0x03, 0, 0, 0, 0};
// Only the shorts bit can be demanded. With an empty array the mask is 0x01, otherwise it is 0x03,
// and BitsSet accepts both.
constexpr Signature kALW{"ALW", kLS, BitsSet, 0x01, 0, 0, 0, 0};
constexpr Signature kAL2W{"AL2W", kLS, BitsSet, 0x01, 0, 0, 0, 0};
// Longs come only from the array, so bit 0x02 is not required.
constexpr Signature kAL2WAW{"AL2WAW", kLS, BitsSet, 0x01, 0, 0, 0, 2};
// The buffers bit can be required although an array of strings is involved: the leading string is
// always stored, so the kind is never empty even when the array is.
constexpr Signature kSAS2L{"SAS2L", kL_, BitsSet, 0x22, 0, 0, 2, 0};
constexpr Signature kSASALW{"SASAL2W", kLS, BitsSet, 0x21, 0, 0, 0, 0};
constexpr Signature k2SASAL3W{"SASAL3W", kLS, BitsSet, 0x21, 0, 0, 0, 3};
// The six shorts are w1 to w4 and the two array lengths. The seventh, w5, is not demanded, and the
// getter gives 0 when it is absent. The longs bit is not required because both long arrays may be
// empty.
constexpr Signature k3SAS2AL5W{"3SAS2AL5W", kLS, BitsSet, 0x21, 0, 0, 0, 6};
// Buffers come only from the array.
constexpr Signature kASL2AL{"ASL2AL", kBL, Equal, 0x23, 0x20, 0, 0, 2};
constexpr Signature kB2LW{"B2LW", kBLS, Equal, 0x23, 0, 0, 2, 0};
constexpr Signature kBAL2W{"BAL2W", kBLS, BitsSet, 0x21, 0, 0, 0, 2};
constexpr Signature kBAL3W{"BAL3W", kBLS, BitsSet, 0x21, 0, 0, 0, 3};
constexpr Signature kBS3L{"BS3L", kBL, Equal, 0x22, 0, 2, 3, 0};
constexpr Signature kBS3L4W{"BS2L4W", kBLS, Equal, 0x23, 0, 2, 3, 4};
// Describes the file piece: two buffers, one 64-bit long, three longs and one short. It must be
// kept in step with the items that SetCommandReceiveFilePiece stores.
constexpr Signature kRFP{"RFP", "NumBufs=%d, NumLong64s=%d NumLongs=%d, NumShorts=%d\n", Equal, 0x27, 0, 2, 3, 0};
constexpr Signature kFTD{"FTD", kBL, Equal, 0x22, 0, 0, 0, 0};

// A file refusal (a NACK) names the file request or the file piece it refuses.
constexpr uint16_t kFileRequest = ZAN_EngineCmd::SendFileData;
constexpr uint16_t kFilePiece = ZAN_EngineCmd::FilePiece;
constexpr uint16_t kFileRefusal = ZAN_EngineCmd::Nack;

} // namespace

// The two engines behind the accessors, a friend of ZAN_Cmd because set needs its private run
// types and run setters. It keeps no state of its own between calls. Setter and getter agree
// through order alone: the nth item stored of a kind is the nth handed out of that kind, so a pair
// must list the items of each kind in the same order, while different kinds may be interleaved
// freely.
struct ZAN_CmdAccess
{
    // Gathers a setter's items into runs per kind, in the order given.
    template <size_t N>
    struct Runs
    {
        // Every array has N slots because all N items might be of one kind. Each add fills one
        // slot in one array; slots beyond a kind's counter are never initialized and must not be
        // read.
        ZAN_Cmd::Run<uint16_t> shorts[N];
        ZAN_Cmd::Run<uint32_t> longs[N];
        ZAN_Cmd::Run<uint64_t> long64s[N];
        ZAN_Cmd::BufferRun buffers[N];
        int nShorts = 0, nLongs = 0, nLong64s = 0, nBuffers = 0;

        // The static type of the argument chooses the list, so a value meant as a short must
        // really be a uint16_t. What is stored is the address, not the value, hence the argument
        // has to live until set has finished.
        void add(const uint16_t& v) { shorts[nShorts++] = {&v, 1}; }
        void add(const uint32_t& v) { longs[nLongs++] = {&v, 1}; }
        void add(const uint64_t& v) { long64s[nLong64s++] = {&v, 1}; }
        // The argument must already be an object of type const char*. A char array or a char*
        // would first be converted to a temporary pointer, and the address kept here would dangle
        // as soon as the add call ended.
        void add(const char* const& s) { buffers[nBuffers++] = {&s, nullptr, 1}; }
        void add(const SizedIn& b) { buffers[nBuffers++] = {&b.data, &b.size, 1}; }
        void add(const ArrayIn<uint16_t>& a) { shorts[nShorts++] = {a.items, a.count}; }
        void add(const ArrayIn<uint32_t>& a) { longs[nLongs++] = {a.items, a.count}; }
        void add(const ArrayIn<const char*>& a) { buffers[nBuffers++] = {a.items, nullptr, a.count}; }
    };

    // Replaces every kind the items name; other kinds stay as they are.
    template <class... Items>
    static bool set(ZAN_Cmd& cmd, uint16_t command, const Items&... items)
    {
        // Holds addresses of the arguments only. Temporaries built in an accessor's call, such as
        // an ArrayIn or the result of carried, live until that whole expression ends, which is
        // long enough. The fold adds the items from left to right, and this fixes each one's index
        // within its kind.
        Runs<sizeof...(Items)> runs;
        (runs.add(items), ...);
        // Stored ahead of the lists, so the number changes even when a list cannot be stored and
        // the answer is false.
        cmd.m_nCommand = command;
        // Each store below is called first and combined with ok afterwards, so one failed kind
        // neither skips the kinds after it nor gets hidden by their success.
        bool ok = true;
        // A kind without items is skipped, not emptied, so accessors expect a record that carries
        // nothing else. If SetCommand_L follows SetCommand_SL on the same record, the old string
        // stays, the mask is 0x22 instead of 0x02, and GetCommand_L refuses the command.
        if (runs.nShorts)
            ok = cmd.setRuns(runs.shorts, runs.nShorts) && ok;
        if (runs.nLongs)
            ok = cmd.setRuns(runs.longs, runs.nLongs) && ok;
        if (runs.nLong64s)
            ok = cmd.setRuns(runs.long64s, runs.nLong64s) && ok;
        if (runs.nBuffers)
            ok = cmd.setBufferRuns(runs.buffers, runs.nBuffers) && ok;
        return ok;
    }

    // One pass over a getter's out-items: the first pass only checks that
    // every array lies within its kind's items, the second writes.
    struct Walk
    {
        ZAN_Cmd& cmd;
        // When false, the steps move the positions and judge the arrays but touch no out-pointer.
        // Both passes must advance the positions in the same way, or the ranges handed out would
        // not be the ones that were checked.
        bool write;
        bool ok = true;
        uint16_t next[4] = {}; // items handed out so far: shorts, longs, long64s, buffers

        // The result is an index into next and the selector for have, so all three must use the
        // same numbering. The argument is a null pointer used for its type alone: for an array of
        // T = char* it is a char**, which selects 3.
        static constexpr int kind(uint16_t*) { return 0; }
        static constexpr int kind(uint32_t*) { return 1; }
        static constexpr int kind(uint64_t*) { return 2; }
        static constexpr int kind(char**) { return 3; }
        uint16_t have(int k) const
        {
            return k == 0 ? cmd.GetNumShorts()
                : k == 1  ? cmd.GetNumLongs()
                : k == 2  ? cmd.GetNumLong64s()
                          : cmd.GetNumBuffers();
        }
        // Start of the list an array is cut from. There is no overload for uint64_t*, so an
        // ArrayOut or CountedOut of 64-bit longs does not build until one is added.
        uint16_t* items(uint16_t*) const { return cmd.m_pShorts; }
        uint32_t* items(uint32_t*) const { return cmd.m_pLongs; }
        char** items(char**) const { return cmd.m_pBufferData; }

        // The steps for single items make no range check of their own; they rely on the
        // signature's mask and minimum counts, which matches has tested by then. A null
        // out-pointer only skips the write: the item is still consumed, so the items after it keep
        // their index.
        void step(uint16_t* out)
        {
            const uint16_t i = next[0]++;
            if (write && out)
                *out = cmd.GetShort(i);
        }
        void step(uint32_t* out)
        {
            const uint16_t i = next[1]++;
            if (write && out)
                *out = cmd.GetLong(i);
        }
        void step(uint64_t* out)
        {
            const uint16_t i = next[2]++;
            if (write && out)
                *out = cmd.GetLong64(i);
        }
        // Hands out a pointer into the command, not a copy, so the text is usable only as long as
        // the command keeps its buffers. The cast is there because the getters' parameters are
        // char**.
        void step(char** out)
        {
            const uint16_t i = next[3]++;
            if (write && out)
                *out = const_cast<char*>(cmd.GetBufferData(i));
        }
        void step(SizedOut out)
        {
            const uint16_t i = next[3]++;
            if (write && out.size)
                *out.size = cmd.GetBufferSize(i);
            if (write && out.data)
                *out.data = const_cast<char*>(cmd.GetBufferData(i));
        }
        // Tests the index itself and never clears ok, which is what makes this short optional. It
        // also does not advance next.
        void step(QuietShortOut out)
        {
            if (write && out.value)
                *out.value = out.index < cmd.GetNumShorts() ? cmd.m_pShorts[out.index] : 0;
        }
        template <class T>
        void step(ArrayOut<T> out)
        {
            // The null pointer serves only to pick the overload for T; it is never dereferenced.
            const int k = kind(static_cast<T*>(nullptr));
            // The array's length is not sent but derived: total items minus those already handed
            // out. For 3LAL with 5 longs, three single steps leave start at 3, so the array is the
            // 2 longs from index 3 on. With exactly 3 longs it is empty.
            const uint16_t start = next[k];
            const uint16_t all = have(k);
            // A count derived by subtraction must not go below 0.
            if (start > all) {
                ok = false;
                return;
            }
            // Takes everything that is left, so an ArrayOut has to be the last item of its kind in
            // a getter's list.
            next[k] = all;
            hand(out.count, out.items, start, uint16_t(all - start));
        }
        template <class T>
        void step(CountedOut<T> out)
        {
            const int k = kind(static_cast<T*>(nullptr));
            // Traced for 3SAS2AL5W with 5 longs and shorts 4 and 5 holding 3 and 2: the first
            // array starts at 0 and takes 3, the second starts at 3 and takes the remaining 2. Had
            // short 5 held 4, the test 4 > 5 - 3 would refuse the whole command.
            const uint16_t start = next[k];
            // In the condition below the index test must come first, because the list of shorts
            // may be null or too short to hold the length that is read next.
            const uint16_t all = have(k);
            // A count carried in a short must not reach past the kind's items.
            if (out.countShort >= cmd.GetNumShorts() || start > all || cmd.m_pShorts[out.countShort] > all - start) {
                ok = false;
                return;
            }
            const uint16_t n = cmd.m_pShorts[out.countShort];
            // Advances by the stated length only, which is what lets a second array of the same
            // kind start where this one ends. Items left after the last array are ignored.
            next[k] = uint16_t(start + n);
            hand(out.count, out.items, start, n);
        }
        // The array handed out is a stretch of the command's own list, valid as long as the
        // command keeps that list. An empty array comes out as a null pointer, not as one past the
        // last item, so callers must go by the count.
        template <class T>
        void hand(uint16_t* count, T** array, uint16_t start, uint16_t n)
        {
            if (!write)
                return;
            if (count)
                *count = n;
            if (array)
                *array = n ? items(static_cast<T*>(nullptr)) + start : nullptr;
        }
    };

    // Decides by number, mask and minimum counts, and logs nothing itself. It does not look at
    // array lengths; those are left to the checking pass of Walk.
    static bool matches(const ZAN_Cmd& cmd, const Signature& sig, uint16_t expected)
    {
        if (cmd.m_nCommand != expected)
            return false;
        switch (sig.test) {
        // Leaves before the count test at the end, so minimum counts written in a NumberOnly
        // signature would have no effect.
        case NumberOnly: return true;
        // Optional bits are added to the command's mask before comparing, so they match whether
        // present or not. For kASL2AL both 0x03 and 0x23 become 0x23 and pass, while 0x21, which
        // lacks the longs, stays 0x21 and is refused. With no optional bits this is plain
        // equality.
        case Equal:
            if ((cmd.m_nMask | sig.optional) != sig.mask)
                return false;
            break;
        case BitsSet:
            if ((cmd.m_nMask & sig.mask) != sig.mask)
                return false;
            break;
        }
        return cmd.GetNumBuffers() >= sig.buffers && cmd.GetNumLongs() >= sig.longs && cmd.GetNumShorts() >= sig.shorts;
    }

    // Logs why a getter refused, without changing the command. The signature's log text is itself
    // a format, so the message is built in two rounds: first the format, then the text with the
    // numbers.
    static void mismatch(const ZAN_Cmd& cmd, const Signature& sig, uint16_t expected)
    {
        // Filled in the order in which the log text names the counts; places the text does not use
        // stay 0.
        int counts[4] = {};
        int n = 0;
        // Moving 3 characters past each hit skips the word just found. The names are compared up
        // to and including the equals sign, so NumLongs and NumLong64s are not confused. A name
        // without a branch here would add no count and shift the later numbers onto the wrong %d.
        for (const char* p = std::strstr(sig.tail, "Num"); p && n < 4; p = std::strstr(p + 3, "Num")) {
            if (std::strncmp(p, "NumBufs=", 8) == 0)
                counts[n++] = cmd.GetNumBuffers();
            else if (std::strncmp(p, "NumLong64s=", 11) == 0)
                counts[n++] = cmd.GetNumLong64s();
            else if (std::strncmp(p, "NumLongs=", 9) == 0)
                counts[n++] = cmd.GetNumLongs();
            else if (std::strncmp(p, "NumShorts=", 10) == 0)
                counts[n++] = cmd.GetNumShorts();
        }
        // The longest combination of fixed text, tag and log text in the table comes to roughly
        // 130 characters, so it fits. Longer signature texts would be cut off by snprintf, not
        // overrun the array.
        char format[192];
        // First round: each %%x turns into %x, and the log text comes in through %s with its %d
        // still unexpanded. The numbers are put in by the call below.
        std::snprintf(format, sizeof format,
            "***??? Error - Command/Parm mismatch (Exp: %%x - %s), Cmd=%%x, Mask=%%x, %s", sig.tag, sig.tail);
        // All four counts are passed every time. Those beyond the number of %d in the log text are
        // evaluated but ignored, as printf formatting allows.
        ZAN_Comm_Errorf(0, format, unsigned(expected), unsigned(cmd.m_nCommand), unsigned(cmd.m_nMask), counts[0],
            counts[1], counts[2], counts[3]);
    }

    // All or nothing: a first walk checks, and only if it succeeds does a second one write, so a
    // refused command leaves the caller's variables as they were. The signature is a template
    // argument, not a function argument, because the static_assert needs its value at compile
    // time.
    template <const Signature& S, class... Outs>
    static bool get(ZAN_Cmd& cmd, uint16_t expected, Outs... outs)
    {
        // Catches a getter whose out-items and signature have drifted apart, for example a
        // uint32_t* passed where the mask only has the shorts bit. It compares kinds, not how many
        // items of each there are. Loose signatures are exempt, since their masks may leave out a
        // kind that can be absent.
        static_assert(S.test != Equal || S.optional != 0 || S.mask == maskOf<Outs...>(),
            "a signature's items must name exactly the kinds of its mask");
        // After a failed step the rest of the fold still runs; this does no harm because nothing
        // is written in this pass.
        Walk check{cmd, false};
        if (matches(cmd, S, expected))
            (check.step(outs), ...);
        else
            check.ok = false;
        if (!check.ok) {
            mismatch(cmd, S, expected);
            return false;
        }
        // A fresh walk, because the positions must start from 0 again. It repeats the same steps
        // on an unchanged command, so its own ok needs no second look.
        Walk write{cmd, true};
        (write.step(outs), ...);
        return true;
    }
};

using A = ZAN_CmdAccess;

// Plain signatures.
bool ZAN_Cmd::SetCommand_L(uint16_t command, uint32_t l) { return A::set(*this, command, l); }
// The signature is fixed per getter here, so choosing a wrong one for an accessor of single items
// fails the build when the kinds differ.
bool ZAN_Cmd::GetCommand_L(uint16_t command, uint32_t* l) { return A::get<kL>(*this, command, l); }
bool ZAN_Cmd::SetCommand_LW(uint16_t command, uint32_t l, uint16_t w) { return A::set(*this, command, l, w); }
bool ZAN_Cmd::GetCommand_LW(uint16_t command, uint32_t* l, uint16_t* w) { return A::get<kLW>(*this, command, l, w); }
bool ZAN_Cmd::SetCommand_2L(uint16_t command, uint32_t l1, uint32_t l2) { return A::set(*this, command, l1, l2); }
bool ZAN_Cmd::GetCommand_2L(uint16_t command, uint32_t* l1, uint32_t* l2)
{
    return A::get<k2L>(*this, command, l1, l2);
}
bool ZAN_Cmd::SetCommand_3L(uint16_t command, uint32_t l1, uint32_t l2, uint32_t l3)
{
    return A::set(*this, command, l1, l2, l3);
}
bool ZAN_Cmd::GetCommand_3L(uint16_t command, uint32_t* l1, uint32_t* l2, uint32_t* l3)
{
    return A::get<k3L>(*this, command, l1, l2, l3);
}
bool ZAN_Cmd::SetCommand_5L(uint16_t command, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4, uint32_t l5)
{
    return A::set(*this, command, l1, l2, l3, l4, l5);
}
bool ZAN_Cmd::GetCommand_5L(uint16_t command, uint32_t* l1, uint32_t* l2, uint32_t* l3, uint32_t* l4, uint32_t* l5)
{
    return A::get<k5L>(*this, command, l1, l2, l3, l4, l5);
}
bool ZAN_Cmd::SetCommand_8L(uint16_t command, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4, uint32_t l5,
    uint32_t l6, uint32_t l7, uint32_t l8)
{
    return A::set(*this, command, l1, l2, l3, l4, l5, l6, l7, l8);
}
bool ZAN_Cmd::GetCommand_8L(uint16_t command, uint32_t* l1, uint32_t* l2, uint32_t* l3, uint32_t* l4, uint32_t* l5,
    uint32_t* l6, uint32_t* l7, uint32_t* l8)
{
    return A::get<k8L>(*this, command, l1, l2, l3, l4, l5, l6, l7, l8);
}
bool ZAN_Cmd::SetCommand_L2W(uint16_t command, uint32_t l, uint16_t w1, uint16_t w2)
{
    return A::set(*this, command, l, w1, w2);
}
bool ZAN_Cmd::GetCommand_L2W(uint16_t command, uint32_t* l, uint16_t* w1, uint16_t* w2)
{
    return A::get<kL2W>(*this, command, l, w1, w2);
}
bool ZAN_Cmd::SetCommand_L3W(uint16_t command, uint32_t l, uint16_t w1, uint16_t w2, uint16_t w3)
{
    return A::set(*this, command, l, w1, w2, w3);
}
bool ZAN_Cmd::GetCommand_L3W(uint16_t command, uint32_t* l, uint16_t* w1, uint16_t* w2, uint16_t* w3)
{
    return A::get<kL3W>(*this, command, l, w1, w2, w3);
}
bool ZAN_Cmd::SetCommand_2LW(uint16_t command, uint32_t l1, uint32_t l2, uint16_t w)
{
    return A::set(*this, command, l1, l2, w);
}
bool ZAN_Cmd::GetCommand_2LW(uint16_t command, uint32_t* l1, uint32_t* l2, uint16_t* w)
{
    return A::get<k2LW>(*this, command, l1, l2, w);
}
bool ZAN_Cmd::SetCommand_XL(uint16_t command, uint64_t x, uint32_t l) { return A::set(*this, command, x, l); }
bool ZAN_Cmd::GetCommand_XL(uint16_t command, uint64_t* x, uint32_t* l) { return A::get<kXL>(*this, command, x, l); }
bool ZAN_Cmd::SetCommand_S(uint16_t command, const char* s) { return A::set(*this, command, s); }
bool ZAN_Cmd::GetCommand_S(uint16_t command, char** s) { return A::get<kS>(*this, command, s); }
bool ZAN_Cmd::SetCommand_SW(uint16_t command, const char* s, uint16_t w) { return A::set(*this, command, s, w); }
bool ZAN_Cmd::GetCommand_SW(uint16_t command, char** s, uint16_t* w) { return A::get<kSW>(*this, command, s, w); }
bool ZAN_Cmd::SetCommand_SL(uint16_t command, const char* s, uint32_t l) { return A::set(*this, command, s, l); }
bool ZAN_Cmd::GetCommand_SL(uint16_t command, char** s, uint32_t* l) { return A::get<kSL>(*this, command, s, l); }
bool ZAN_Cmd::SetCommand_SLW(uint16_t command, const char* s, uint32_t l, uint16_t w)
{
    return A::set(*this, command, s, l, w);
}
bool ZAN_Cmd::GetCommand_SLW(uint16_t command, char** s, uint32_t* l, uint16_t* w)
{
    return A::get<kSLW>(*this, command, s, l, w);
}
bool ZAN_Cmd::SetCommand_SL2W(uint16_t command, const char* s, uint32_t l, uint16_t w1, uint16_t w2)
{
    return A::set(*this, command, s, l, w1, w2);
}
bool ZAN_Cmd::GetCommand_SL2W(uint16_t command, char** s, uint32_t* l, uint16_t* w1, uint16_t* w2)
{
    return A::get<kSL2W>(*this, command, s, l, w1, w2);
}
bool ZAN_Cmd::SetCommand_SL3W(uint16_t command, const char* s, uint32_t l, uint16_t w1, uint16_t w2, uint16_t w3)
{
    return A::set(*this, command, s, l, w1, w2, w3);
}
bool ZAN_Cmd::GetCommand_SL3W(uint16_t command, char** s, uint32_t* l, uint16_t* w1, uint16_t* w2, uint16_t* w3)
{
    return A::get<kSL3W>(*this, command, s, l, w1, w2, w3);
}
bool ZAN_Cmd::SetCommand_S2L(uint16_t command, const char* s, uint32_t l1, uint32_t l2)
{
    return A::set(*this, command, s, l1, l2);
}
bool ZAN_Cmd::GetCommand_S2L(uint16_t command, char** s, uint32_t* l1, uint32_t* l2)
{
    return A::get<kS2L>(*this, command, s, l1, l2);
}
// The positions follow from the argument order within each kind: s is buffer 0, l1 and l2 are
// longs 0 and 1, and w is short 0. Swapping l1 and l2 here but not in the getter would exchange
// the two values without any refusal, since kinds and counts still fit.
bool ZAN_Cmd::SetCommand_S2LW(uint16_t command, const char* s, uint32_t l1, uint32_t l2, uint16_t w)
{
    return A::set(*this, command, s, l1, l2, w);
}
bool ZAN_Cmd::GetCommand_S2LW(uint16_t command, char** s, uint32_t* l1, uint32_t* l2, uint16_t* w)
{
    return A::get<kS2LW>(*this, command, s, l1, l2, w);
}
bool ZAN_Cmd::SetCommand_S2L3W(
    uint16_t command, const char* s, uint32_t l1, uint32_t l2, uint16_t w1, uint16_t w2, uint16_t w3)
{
    return A::set(*this, command, s, l1, l2, w1, w2, w3);
}
bool ZAN_Cmd::GetCommand_S2L3W(
    uint16_t command, char** s, uint32_t* l1, uint32_t* l2, uint16_t* w1, uint16_t* w2, uint16_t* w3)
{
    return A::get<kS2L3W>(*this, command, s, l1, l2, w1, w2, w3);
}
bool ZAN_Cmd::SetCommand_S3L(uint16_t command, const char* s, uint32_t l1, uint32_t l2, uint32_t l3)
{
    return A::set(*this, command, s, l1, l2, l3);
}
bool ZAN_Cmd::GetCommand_S3L(uint16_t command, char** s, uint32_t* l1, uint32_t* l2, uint32_t* l3)
{
    return A::get<kS3L>(*this, command, s, l1, l2, l3);
}
bool ZAN_Cmd::SetCommand_S3L2W(
    uint16_t command, const char* s, uint32_t l1, uint32_t l2, uint32_t l3, uint16_t w1, uint16_t w2)
{
    return A::set(*this, command, s, l1, l2, l3, w1, w2);
}
bool ZAN_Cmd::GetCommand_S3L2W(
    uint16_t command, char** s, uint32_t* l1, uint32_t* l2, uint32_t* l3, uint16_t* w1, uint16_t* w2)
{
    return A::get<kS3L2W>(*this, command, s, l1, l2, l3, w1, w2);
}
bool ZAN_Cmd::SetCommand_S3L3W(
    uint16_t command, const char* s, uint32_t l1, uint32_t l2, uint32_t l3, uint16_t w1, uint16_t w2, uint16_t w3)
{
    return A::set(*this, command, s, l1, l2, l3, w1, w2, w3);
}
bool ZAN_Cmd::GetCommand_S3L3W(
    uint16_t command, char** s, uint32_t* l1, uint32_t* l2, uint32_t* l3, uint16_t* w1, uint16_t* w2, uint16_t* w3)
{
    return A::get<kS3L3W>(*this, command, s, l1, l2, l3, w1, w2, w3);
}
bool ZAN_Cmd::SetCommand_S6LW(uint16_t command, const char* s, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4,
    uint32_t l5, uint32_t l6, uint16_t w)
{
    return A::set(*this, command, s, l1, l2, l3, l4, l5, l6, w);
}
bool ZAN_Cmd::GetCommand_S6LW(uint16_t command, char** s, uint32_t* l1, uint32_t* l2, uint32_t* l3, uint32_t* l4,
    uint32_t* l5, uint32_t* l6, uint16_t* w)
{
    return A::get<kS6LW>(*this, command, s, l1, l2, l3, l4, l5, l6, w);
}
bool ZAN_Cmd::SetCommand_SX(uint16_t command, const char* s, uint64_t x) { return A::set(*this, command, s, x); }
bool ZAN_Cmd::GetCommand_SX(uint16_t command, char** s, uint64_t* x) { return A::get<kSX>(*this, command, s, x); }
bool ZAN_Cmd::SetCommand_SXL(uint16_t command, const char* s, uint64_t x, uint32_t l)
{
    return A::set(*this, command, s, x, l);
}
bool ZAN_Cmd::GetCommand_SXL(uint16_t command, char** s, uint64_t* x, uint32_t* l)
{
    return A::get<kSXL>(*this, command, s, x, l);
}
bool ZAN_Cmd::SetCommand_SXLW(uint16_t command, const char* s, uint64_t x, uint32_t l, uint16_t w)
{
    return A::set(*this, command, s, x, l, w);
}
bool ZAN_Cmd::GetCommand_SXLW(uint16_t command, char** s, uint64_t* x, uint32_t* l, uint16_t* w)
{
    return A::get<kSXLW>(*this, command, s, x, l, w);
}
bool ZAN_Cmd::SetCommand_2S(uint16_t command, const char* s1, const char* s2) { return A::set(*this, command, s1, s2); }
bool ZAN_Cmd::GetCommand_2S(uint16_t command, char** s1, char** s2) { return A::get<k2S>(*this, command, s1, s2); }
bool ZAN_Cmd::SetCommand_2SW(uint16_t command, const char* s1, const char* s2, uint16_t w)
{
    return A::set(*this, command, s1, s2, w);
}
bool ZAN_Cmd::GetCommand_2SW(uint16_t command, char** s1, char** s2, uint16_t* w)
{
    return A::get<k2SW>(*this, command, s1, s2, w);
}
bool ZAN_Cmd::SetCommand_2SL(uint16_t command, const char* s1, const char* s2, uint32_t l)
{
    return A::set(*this, command, s1, s2, l);
}
bool ZAN_Cmd::GetCommand_2SL(uint16_t command, char** s1, char** s2, uint32_t* l)
{
    return A::get<k2SL>(*this, command, s1, s2, l);
}
bool ZAN_Cmd::SetCommand_2SLW(uint16_t command, const char* s1, const char* s2, uint32_t l, uint16_t w)
{
    return A::set(*this, command, s1, s2, l, w);
}
bool ZAN_Cmd::GetCommand_2SLW(uint16_t command, char** s1, char** s2, uint32_t* l, uint16_t* w)
{
    return A::get<k2SLW>(*this, command, s1, s2, l, w);
}
bool ZAN_Cmd::SetCommand_2SL2W(uint16_t command, const char* s1, const char* s2, uint32_t l, uint16_t w1, uint16_t w2)
{
    return A::set(*this, command, s1, s2, l, w1, w2);
}
bool ZAN_Cmd::GetCommand_2SL2W(uint16_t command, char** s1, char** s2, uint32_t* l, uint16_t* w1, uint16_t* w2)
{
    return A::get<k2SL2W>(*this, command, s1, s2, l, w1, w2);
}
bool ZAN_Cmd::SetCommand_2SL3W(
    uint16_t command, const char* s1, const char* s2, uint32_t l, uint16_t w1, uint16_t w2, uint16_t w3)
{
    return A::set(*this, command, s1, s2, l, w1, w2, w3);
}
bool ZAN_Cmd::GetCommand_2SL3W(
    uint16_t command, char** s1, char** s2, uint32_t* l, uint16_t* w1, uint16_t* w2, uint16_t* w3)
{
    return A::get<k2SL3W>(*this, command, s1, s2, l, w1, w2, w3);
}
bool ZAN_Cmd::SetCommand_3SL(uint16_t command, const char* s1, const char* s2, const char* s3, uint32_t l)
{
    return A::set(*this, command, s1, s2, s3, l);
}
bool ZAN_Cmd::GetCommand_3SL(uint16_t command, char** s1, char** s2, char** s3, uint32_t* l)
{
    return A::get<k3SL>(*this, command, s1, s2, s3, l);
}
bool ZAN_Cmd::SetCommand_3S2L(
    uint16_t command, const char* s1, const char* s2, const char* s3, uint32_t l1, uint32_t l2)
{
    return A::set(*this, command, s1, s2, s3, l1, l2);
}
bool ZAN_Cmd::GetCommand_3S2L(uint16_t command, char** s1, char** s2, char** s3, uint32_t* l1, uint32_t* l2)
{
    return A::get<k3S2L>(*this, command, s1, s2, s3, l1, l2);
}
bool ZAN_Cmd::SetCommand_2S2L(uint16_t command, const char* s1, const char* s2, uint32_t l1, uint32_t l2)
{
    return A::set(*this, command, s1, s2, l1, l2);
}
bool ZAN_Cmd::GetCommand_2S2L(uint16_t command, char** s1, char** s2, uint32_t* l1, uint32_t* l2)
{
    return A::get<k2S2L>(*this, command, s1, s2, l1, l2);
}
bool ZAN_Cmd::SetCommand_2S2L2W(
    uint16_t command, const char* s1, const char* s2, uint32_t l1, uint32_t l2, uint16_t w1, uint16_t w2)
{
    return A::set(*this, command, s1, s2, l1, l2, w1, w2);
}
bool ZAN_Cmd::GetCommand_2S2L2W(
    uint16_t command, char** s1, char** s2, uint32_t* l1, uint32_t* l2, uint16_t* w1, uint16_t* w2)
{
    return A::get<k2S2L2W>(*this, command, s1, s2, l1, l2, w1, w2);
}
bool ZAN_Cmd::SetCommand_2S3L(uint16_t command, const char* s1, const char* s2, uint32_t l1, uint32_t l2, uint32_t l3)
{
    return A::set(*this, command, s1, s2, l1, l2, l3);
}
bool ZAN_Cmd::GetCommand_2S3L(uint16_t command, char** s1, char** s2, uint32_t* l1, uint32_t* l2, uint32_t* l3)
{
    return A::get<k2S3L>(*this, command, s1, s2, l1, l2, l3);
}
bool ZAN_Cmd::SetCommand_2S3LW(
    uint16_t command, const char* s1, const char* s2, uint32_t l1, uint32_t l2, uint32_t l3, uint16_t w)
{
    return A::set(*this, command, s1, s2, l1, l2, l3, w);
}
bool ZAN_Cmd::GetCommand_2S3LW(
    uint16_t command, char** s1, char** s2, uint32_t* l1, uint32_t* l2, uint32_t* l3, uint16_t* w)
{
    return A::get<k2S3LW>(*this, command, s1, s2, l1, l2, l3, w);
}
bool ZAN_Cmd::SetCommand_2S3L2W(
    uint16_t command, const char* s1, const char* s2, uint32_t l1, uint32_t l2, uint32_t l3, uint16_t w1, uint16_t w2)
{
    return A::set(*this, command, s1, s2, l1, l2, l3, w1, w2);
}
bool ZAN_Cmd::GetCommand_2S3L2W(
    uint16_t command, char** s1, char** s2, uint32_t* l1, uint32_t* l2, uint32_t* l3, uint16_t* w1, uint16_t* w2)
{
    return A::get<k2S3L2W>(*this, command, s1, s2, l1, l2, l3, w1, w2);
}
bool ZAN_Cmd::SetCommand_2S3L3W(uint16_t command, const char* s1, const char* s2, uint32_t l1, uint32_t l2, uint32_t l3,
    uint16_t w1, uint16_t w2, uint16_t w3)
{
    return A::set(*this, command, s1, s2, l1, l2, l3, w1, w2, w3);
}
bool ZAN_Cmd::GetCommand_2S3L3W(uint16_t command, char** s1, char** s2, uint32_t* l1, uint32_t* l2, uint32_t* l3,
    uint16_t* w1, uint16_t* w2, uint16_t* w3)
{
    return A::get<k2S3L3W>(*this, command, s1, s2, l1, l2, l3, w1, w2, w3);
}
bool ZAN_Cmd::SetCommand_2S4L(
    uint16_t command, const char* s1, const char* s2, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4)
{
    return A::set(*this, command, s1, s2, l1, l2, l3, l4);
}
bool ZAN_Cmd::GetCommand_2S4L(
    uint16_t command, char** s1, char** s2, uint32_t* l1, uint32_t* l2, uint32_t* l3, uint32_t* l4)
{
    return A::get<k2S4L>(*this, command, s1, s2, l1, l2, l3, l4);
}
bool ZAN_Cmd::SetCommand_2SXL(uint16_t command, const char* s1, const char* s2, uint64_t x, uint32_t l)
{
    return A::set(*this, command, s1, s2, x, l);
}
bool ZAN_Cmd::GetCommand_2SXL(uint16_t command, char** s1, char** s2, uint64_t* x, uint32_t* l)
{
    return A::get<k2SXL>(*this, command, s1, s2, x, l);
}
bool ZAN_Cmd::SetCommand_2SXLW(uint16_t command, const char* s1, const char* s2, uint64_t x, uint32_t l, uint16_t w)
{
    return A::set(*this, command, s1, s2, x, l, w);
}
bool ZAN_Cmd::GetCommand_2SXLW(uint16_t command, char** s1, char** s2, uint64_t* x, uint32_t* l, uint16_t* w)
{
    return A::get<k2SXLW>(*this, command, s1, s2, x, l, w);
}
bool ZAN_Cmd::SetCommand_2SX2L(uint16_t command, const char* s1, const char* s2, uint64_t x, uint32_t l1, uint32_t l2)
{
    return A::set(*this, command, s1, s2, x, l1, l2);
}
bool ZAN_Cmd::GetCommand_2SX2L(uint16_t command, char** s1, char** s2, uint64_t* x, uint32_t* l1, uint32_t* l2)
{
    return A::get<k2SX2L>(*this, command, s1, s2, x, l1, l2);
}
bool ZAN_Cmd::SetCommand_2SX2LW(
    uint16_t command, const char* s1, const char* s2, uint64_t x, uint32_t l1, uint32_t l2, uint16_t w)
{
    return A::set(*this, command, s1, s2, x, l1, l2, w);
}
bool ZAN_Cmd::GetCommand_2SX2LW(
    uint16_t command, char** s1, char** s2, uint64_t* x, uint32_t* l1, uint32_t* l2, uint16_t* w)
{
    return A::get<k2SX2LW>(*this, command, s1, s2, x, l1, l2, w);
}
bool ZAN_Cmd::SetCommand_2SXL2W(
    uint16_t command, const char* s1, const char* s2, uint64_t x, uint32_t l, uint16_t w1, uint16_t w2)
{
    return A::set(*this, command, s1, s2, x, l, w1, w2);
}
bool ZAN_Cmd::GetCommand_2SXL2W(
    uint16_t command, char** s1, char** s2, uint64_t* x, uint32_t* l, uint16_t* w1, uint16_t* w2)
{
    return A::get<k2SXL2W>(*this, command, s1, s2, x, l, w1, w2);
}
bool ZAN_Cmd::SetCommand_2SX2L2W(
    uint16_t command, const char* s1, const char* s2, uint64_t x, uint32_t l1, uint32_t l2, uint16_t w1, uint16_t w2)
{
    return A::set(*this, command, s1, s2, x, l1, l2, w1, w2);
}
bool ZAN_Cmd::GetCommand_2SX2L2W(
    uint16_t command, char** s1, char** s2, uint64_t* x, uint32_t* l1, uint32_t* l2, uint16_t* w1, uint16_t* w2)
{
    return A::get<k2SX2L2W>(*this, command, s1, s2, x, l1, l2, w1, w2);
}
bool ZAN_Cmd::SetCommand_2SX3L2W(uint16_t command, const char* s1, const char* s2, uint64_t x, uint32_t l1, uint32_t l2,
    uint32_t l3, uint16_t w1, uint16_t w2)
{
    return A::set(*this, command, s1, s2, x, l1, l2, l3, w1, w2);
}
bool ZAN_Cmd::GetCommand_2SX3L2W(uint16_t command, char** s1, char** s2, uint64_t* x, uint32_t* l1, uint32_t* l2,
    uint32_t* l3, uint16_t* w1, uint16_t* w2)
{
    return A::get<k2SX3L2W>(*this, command, s1, s2, x, l1, l2, l3, w1, w2);
}
bool ZAN_Cmd::SetCommand_3S3L3W(uint16_t command, const char* s1, const char* s2, const char* s3, uint32_t l1,
    uint32_t l2, uint32_t l3, uint16_t w1, uint16_t w2, uint16_t w3)
{
    return A::set(*this, command, s1, s2, s3, l1, l2, l3, w1, w2, w3);
}
bool ZAN_Cmd::GetCommand_3S3L3W(uint16_t command, char** s1, char** s2, char** s3, uint32_t* l1, uint32_t* l2,
    uint32_t* l3, uint16_t* w1, uint16_t* w2, uint16_t* w3)
{
    return A::get<k3S3L3W>(*this, command, s1, s2, s3, l1, l2, l3, w1, w2, w3);
}
// The 64-bit value comes last in the parameters but goes to a list of its own, so its place among
// the arguments has no effect. Only the order of s1 and s2 and that of l1 to l3 matter to the
// reader.
bool ZAN_Cmd::SetCommand_2S3LX(
    uint16_t command, const char* s1, const char* s2, uint32_t l1, uint32_t l2, uint32_t l3, uint64_t x)
{
    return A::set(*this, command, s1, s2, l1, l2, l3, x);
}
bool ZAN_Cmd::GetCommand_2S3LX(
    uint16_t command, char** s1, char** s2, uint32_t* l1, uint32_t* l2, uint32_t* l3, uint64_t* x)
{
    return A::get<k2S3LX>(*this, command, s1, s2, l1, l2, l3, x);
}
bool ZAN_Cmd::SetCommand_3S3L(
    uint16_t command, const char* s1, const char* s2, const char* s3, uint32_t l1, uint32_t l2, uint32_t l3)
{
    return A::set(*this, command, s1, s2, s3, l1, l2, l3);
}
bool ZAN_Cmd::GetCommand_3S3L(
    uint16_t command, char** s1, char** s2, char** s3, uint32_t* l1, uint32_t* l2, uint32_t* l3)
{
    return A::get<k3S3L>(*this, command, s1, s2, s3, l1, l2, l3);
}
bool ZAN_Cmd::SetCommand_3S2LX(
    uint16_t command, const char* s1, const char* s2, const char* s3, uint32_t l1, uint32_t l2, uint64_t x)
{
    return A::set(*this, command, s1, s2, s3, l1, l2, x);
}
bool ZAN_Cmd::GetCommand_3S2LX(
    uint16_t command, char** s1, char** s2, char** s3, uint32_t* l1, uint32_t* l2, uint64_t* x)
{
    return A::get<k3S2LX>(*this, command, s1, s2, s3, l1, l2, x);
}
// Arrays and sized buffers.
bool ZAN_Cmd::SetCommand_AL(uint16_t command, uint16_t n, const uint32_t* a)
{
    return A::set(*this, command, ArrayIn<uint32_t>{n, a});
}
bool ZAN_Cmd::GetCommand_AL(uint16_t command, uint16_t* n, uint32_t** a)
{
    return A::get<kAL>(*this, command, ArrayOut<uint32_t>{n, a});
}
bool ZAN_Cmd::SetCommand_3LAL(uint16_t command, uint32_t l1, uint32_t l2, uint32_t l3, uint16_t n, const uint32_t* a)
{
    return A::set(*this, command, l1, l2, l3, ArrayIn<uint32_t>{n, a});
}
bool ZAN_Cmd::GetCommand_3LAL(uint16_t command, uint32_t* l1, uint32_t* l2, uint32_t* l3, uint16_t* n, uint32_t** a)
{
    return A::get<k3LAL>(*this, command, l1, l2, l3, ArrayOut<uint32_t>{n, a});
}
bool ZAN_Cmd::SetCommand_LALW(uint16_t command, uint32_t l, uint16_t n, const uint32_t* a, uint16_t w)
{
    return A::set(*this, command, l, ArrayIn<uint32_t>{n, a}, w);
}
bool ZAN_Cmd::GetCommand_LALW(uint16_t command, uint32_t* l, uint16_t* n, uint32_t** a, uint16_t* w)
{
    return A::get<kLALW>(*this, command, l, ArrayOut<uint32_t>{n, a}, w);
}
bool ZAN_Cmd::SetCommand_ALW(uint16_t command, uint16_t n, const uint32_t* a, uint16_t w)
{
    return A::set(*this, command, ArrayIn<uint32_t>{n, a}, w);
}
bool ZAN_Cmd::GetCommand_ALW(uint16_t command, uint16_t* n, uint32_t** a, uint16_t* w)
{
    return A::get<kALW>(*this, command, ArrayOut<uint32_t>{n, a}, w);
}
bool ZAN_Cmd::SetCommand_AL2W(uint16_t command, uint16_t n, const uint32_t* a, uint16_t w1, uint16_t w2)
{
    return A::set(*this, command, ArrayIn<uint32_t>{n, a}, w1, w2);
}
bool ZAN_Cmd::GetCommand_AL2W(uint16_t command, uint16_t* n, uint32_t** a, uint16_t* w1, uint16_t* w2)
{
    return A::get<kAL2W>(*this, command, ArrayOut<uint32_t>{n, a}, w1, w2);
}
// The length m is not sent. The shorts are w1, w2 and then the items of b, so with m = 3 the
// command holds 5 shorts and the getter works out 5 - 2 = 3.
bool ZAN_Cmd::SetCommand_AL2WAW(
    uint16_t command, uint16_t n, const uint32_t* a, uint16_t w1, uint16_t w2, uint16_t m, const uint16_t* b)
{
    return A::set(*this, command, ArrayIn<uint32_t>{n, a}, w1, w2, ArrayIn<uint16_t>{m, b});
}
bool ZAN_Cmd::GetCommand_AL2WAW(
    uint16_t command, uint16_t* n, uint32_t** a, uint16_t* w1, uint16_t* w2, uint16_t* m, uint16_t** b)
{
    return A::get<kAL2WAW>(*this, command, ArrayOut<uint32_t>{n, a}, w1, w2, ArrayOut<uint16_t>{m, b});
}
// The string s is buffer 0 and the strings of the array follow as buffers 1 to n. The getter
// derives n as the number of buffers minus 1 and points the caller at entry 1 of the buffer list.
bool ZAN_Cmd::SetCommand_SAS2L(
    uint16_t command, const char* s, uint16_t n, const char* const* a, uint32_t l1, uint32_t l2)
{
    return A::set(*this, command, s, ArrayIn<const char*>{n, a}, l1, l2);
}
bool ZAN_Cmd::GetCommand_SAS2L(uint16_t command, char** s, uint16_t* n, char*** a, uint32_t* l1, uint32_t* l2)
{
    return A::get<kSAS2L>(*this, command, s, ArrayOut<char*>{n, a}, l1, l2);
}
bool ZAN_Cmd::SetCommand_SASALW(
    uint16_t command, const char* s, uint16_t n, const char* const* a, uint16_t m, const uint32_t* b, uint16_t w)
{
    return A::set(*this, command, s, ArrayIn<const char*>{n, a}, ArrayIn<uint32_t>{m, b}, w);
}
bool ZAN_Cmd::GetCommand_SASALW(
    uint16_t command, char** s, uint16_t* n, char*** a, uint16_t* m, uint32_t** b, uint16_t* w)
{
    return A::get<kSASALW>(*this, command, s, ArrayOut<char*>{n, a}, ArrayOut<uint32_t>{m, b}, w);
}
bool ZAN_Cmd::SetCommand_2SASAL3W(uint16_t command, const char* s1, const char* s2, uint16_t n, const char* const* a,
    uint16_t m, const uint32_t* b, uint16_t w1, uint16_t w2, uint16_t w3)
{
    return A::set(*this, command, s1, s2, ArrayIn<const char*>{n, a}, ArrayIn<uint32_t>{m, b}, w1, w2, w3);
}
bool ZAN_Cmd::GetCommand_2SASAL3W(uint16_t command, char** s1, char** s2, uint16_t* n, char*** a, uint16_t* m,
    uint32_t** b, uint16_t* w1, uint16_t* w2, uint16_t* w3)
{
    return A::get<k2SASAL3W>(*this, command, s1, s2, ArrayOut<char*>{n, a}, ArrayOut<uint32_t>{m, b}, w1, w2, w3);
}
// The two long arrays are stored as one list, b1 directly followed by b2, so their lengths must
// travel as well. The shorts are stored as w1, w2, w3, w4, length of b1, length of b2, w5, which
// puts w5 at index 6. Moving any of these arguments changes the indexes that the getter names.
bool ZAN_Cmd::SetCommand_3SAS2AL5W(uint16_t command, const char* s1, const char* s2, const char* s3, uint16_t n,
    const char* const* a, uint16_t m1, const uint32_t* b1, uint16_t m2, const uint32_t* b2, uint16_t w1, uint16_t w2,
    uint16_t w3, uint16_t w4, uint16_t w5)
{
    return A::set(*this, command, s1, s2, s3, ArrayIn<const char*>{n, a}, ArrayIn<uint32_t>{m1, b1},
        ArrayIn<uint32_t>{m2, b2}, w1, w2, w3, w4, carried(m1, b1), carried(m2, b2), w5);
}
// The array items look up their lengths by index, so they can come ahead of w1 to w4 in the list
// without disturbing the plain shorts, which still take indexes 0 to 3. The string array takes its
// length from what remains after the three single strings.
bool ZAN_Cmd::GetCommand_3SAS2AL5W(uint16_t command, char** s1, char** s2, char** s3, uint16_t* n, char*** a,
    uint16_t* m1, uint32_t** b1, uint16_t* m2, uint32_t** b2, uint16_t* w1, uint16_t* w2, uint16_t* w3, uint16_t* w4,
    uint16_t* w5)
{
    return A::get<k3SAS2AL5W>(*this, command, s1, s2, s3, ArrayOut<char*>{n, a}, CountedOut<uint32_t>{m1, b1, 4},
        CountedOut<uint32_t>{m2, b2, 5}, w1, w2, w3, w4, QuietShortOut{w5, 6});
}
// With l = 9, two items in b1 and three in b2, the command holds 6 longs, 9 first, and the shorts
// 2 and 3. Both lengths are sent even when they are 0, so the shorts are present in every command
// this stores, and l does the same for the longs.
bool ZAN_Cmd::SetCommand_ASL2AL(uint16_t command, uint16_t n, const char* const* a, uint32_t l, uint16_t m1,
    const uint32_t* b1, uint16_t m2, const uint32_t* b2)
{
    return A::set(*this, command, ArrayIn<const char*>{n, a}, l, ArrayIn<uint32_t>{m1, b1}, ArrayIn<uint32_t>{m2, b2},
        carried(m1, b1), carried(m2, b2));
}
// Reading l first moves the position in the longs to 1, so the first array starts at index 1 and
// the second right after it. Shorts 0 and 1 serve only as lengths and are not handed out as values
// of their own.
bool ZAN_Cmd::GetCommand_ASL2AL(
    uint16_t command, uint16_t* n, char*** a, uint32_t* l, uint16_t* m1, uint32_t** b1, uint16_t* m2, uint32_t** b2)
{
    return A::get<kASL2AL>(
        *this, command, ArrayOut<char*>{n, a}, l, CountedOut<uint32_t>{m1, b1, 0}, CountedOut<uint32_t>{m2, b2, 1});
}
// The parameters give size before data, while SizedIn is filled data first; the order inside the
// braces is therefore deliberately the reverse. The same holds for the BAL setters.
bool ZAN_Cmd::SetCommand_B2LW(uint16_t command, uint32_t size, const char* data, uint32_t l1, uint32_t l2, uint16_t w)
{
    return A::set(*this, command, SizedIn{data, size}, l1, l2, w);
}
bool ZAN_Cmd::GetCommand_B2LW(uint16_t command, uint32_t* size, char** data, uint32_t* l1, uint32_t* l2, uint16_t* w)
{
    return A::get<kB2LW>(*this, command, SizedOut{size, data}, l1, l2, w);
}
bool ZAN_Cmd::SetCommand_BAL2W(
    uint16_t command, uint32_t size, const char* data, uint16_t n, const uint32_t* a, uint16_t w1, uint16_t w2)
{
    return A::set(*this, command, SizedIn{data, size}, ArrayIn<uint32_t>{n, a}, w1, w2);
}
bool ZAN_Cmd::GetCommand_BAL2W(
    uint16_t command, uint32_t* size, char** data, uint16_t* n, uint32_t** a, uint16_t* w1, uint16_t* w2)
{
    return A::get<kBAL2W>(*this, command, SizedOut{size, data}, ArrayOut<uint32_t>{n, a}, w1, w2);
}
bool ZAN_Cmd::SetCommand_BAL3W(uint16_t command, uint32_t size, const char* data, uint16_t n, const uint32_t* a,
    uint16_t w1, uint16_t w2, uint16_t w3)
{
    return A::set(*this, command, SizedIn{data, size}, ArrayIn<uint32_t>{n, a}, w1, w2, w3);
}
bool ZAN_Cmd::GetCommand_BAL3W(
    uint16_t command, uint32_t* size, char** data, uint16_t* n, uint32_t** a, uint16_t* w1, uint16_t* w2, uint16_t* w3)
{
    return A::get<kBAL3W>(*this, command, SizedOut{size, data}, ArrayOut<uint32_t>{n, a}, w1, w2, w3);
}
// The sized buffer is buffer 0 and the string buffer 1, whatever the parameter order.
bool ZAN_Cmd::SetCommand_BS3L(
    uint16_t command, const char* s, const char* data, uint32_t size, uint32_t l1, uint32_t l2, uint32_t l3)
{
    return A::set(*this, command, SizedIn{data, size}, s, l1, l2, l3);
}
bool ZAN_Cmd::GetCommand_BS3L(
    uint16_t command, char** s, char** data, uint32_t* size, uint32_t* l1, uint32_t* l2, uint32_t* l3)
{
    return A::get<kBS3L>(*this, command, SizedOut{size, data}, s, l1, l2, l3);
}
bool ZAN_Cmd::SetCommand_BS3L4W(uint16_t command, const char* s, const char* data, uint32_t size, uint32_t l1,
    uint32_t l2, uint32_t l3, uint16_t w1, uint16_t w2, uint16_t w3, uint16_t w4)
{
    return A::set(*this, command, SizedIn{data, size}, s, l1, l2, l3, w1, w2, w3, w4);
}
bool ZAN_Cmd::GetCommand_BS3L4W(uint16_t command, char** s, char** data, uint32_t* size, uint32_t* l1, uint32_t* l2,
    uint32_t* l3, uint16_t* w1, uint16_t* w2, uint16_t* w3, uint16_t* w4)
{
    return A::get<kBS3L4W>(*this, command, SizedOut{size, data}, s, l1, l2, l3, w1, w2, w3, w4);
}

// File transfer.
bool ZAN_Cmd::SetCommandReceiveFilePiece(const _Transfer_File* file)
{
    // The piece's lengths travel as 32-bit values.
    if (!file || file->compressedLength > 0xFFFFFFFFu || file->pieceLength > 0xFFFFFFFFu)
        return failed();
    // The record's name is a fixed array; a terminated copy keeps the setter within it.
    char name[sizeof file->publicName];
    ZAN__strncpy(name, file->publicName, sizeof name);
    // A separate const char* object is required, since set keeps the address of the pointer it is
    // given. Passing the array directly would leave the run with the address of a temporary
    // pointer.
    const char* publicName = name;
    const auto* data = reinterpret_cast<const char*>(file->compressedData);
    // The name is buffer 0 and the packed data buffer 1, the reverse of the BS accessors. The
    // casts determine which list a value goes to: the time becomes the 64-bit long, and size,
    // position and piece length become longs 0 to 2 in that order.
    return A::set(*this, kFilePiece, publicName, SizedIn{data, uint32_t(file->compressedLength)},
        uint64_t(file->modificationTime), file->size, file->position, uint32_t(file->pieceLength),
        uint16_t(file->flags));
}

// Fills only the members assigned below and leaves the rest of the caller's record alone. With a
// null file the command is still checked, and the answer says whether it is a well-formed piece.
bool ZAN_Cmd::GetCommandReceiveFilePiece(_Transfer_File* file)
{
    // Receiving into locals first keeps the caller's record untouched when the command is refused,
    // and allows the widths used in the command to differ from those of the record.
    char* name = nullptr;
    char* data = nullptr;
    uint32_t dataSize = 0, size = 0, position = 0, pieceLength = 0;
    uint64_t modified = 0;
    uint16_t flags = 0;
    if (!A::get<kRFP>(
            *this, kFilePiece, &name, SizedOut{&dataSize, &data}, &modified, &size, &position, &pieceLength, &flags))
        return false;
    if (file) {
        ZAN__strncpy(file->publicName, name, sizeof file->publicName);
        // Not a copy: this points into the command's own buffer, so the data must be used or
        // copied before the command releases its buffers.
        file->compressedData = reinterpret_cast<uint8_t*>(data);
        file->compressedLength = dataSize;
        // Undoes the setter's cast to an unsigned value, so negative times survive the trip: -1
        // travels with all 64 bits set and comes back as -1.
        file->modificationTime = int64_t(modified);
        file->size = size;
        file->position = position;
        file->pieceLength = pieceLength;
        // The commands have no kind for single bytes, so the flags travel as a short, and only its
        // low 8 bits are kept here: 0x0103 would become 0x03.
        file->flags = uint8_t(flags);
    }
    return true;
}

// The command consists of the text and one long naming what is refused. The cast to uint32_t
// matters: both constants are uint16_t, and without it the number would be stored as a short,
// giving mask 0x21, which kFTD with its 0x22 refuses.
bool ZAN_Cmd::SetCommandFileTransferDenied(const char* text, bool flag)
{
    // The refused command: the piece when the refusing side was sending.
    return A::set(*this, kFileRefusal, text, uint32_t(flag ? kFilePiece : kFileRequest));
}

// The flag describes the reader's own side, so it comes out opposite to what the refusing side
// passed. A setter given true stores the file piece's number, which reads back here as false; one
// given false stores the file request's number, which reads back as true.
bool ZAN_Cmd::GetCommandFileTransferDenied(char** text, bool* flag)
{
    // Command 7 refuses any command; only a refused file request or piece is read here.
    const bool refusesFile = GetNumLongs() > 0 && (m_pLongs[0] == kFileRequest || m_pLongs[0] == kFilePiece);
    uint32_t refused = 0;
    // Checked ahead of get, which looks at kinds and counts but not at values. It returns right
    // after logging, so such a command gives one message, and neither text nor flag is written.
    if (!refusesFile) {
        A::mismatch(*this, kFTD, kFileRefusal);
        return false;
    }
    // This is where the command number and the mask are tested; the look at the first long above
    // says nothing about either. The text handed out is a pointer into the command.
    if (!A::get<kFTD>(*this, kFileRefusal, text, &refused))
        return false;
    // The side that refused a request was receiving, so the reader was sending.
    if (flag)
        *flag = refused == kFileRequest;
    return true;
}
