/*
 * Holds one command as up to six kinds of item (16-, 32- and 64-bit integers, floats, doubles and
 * byte buffers) and converts it to and from its wire form. Small sets live in arrays inside the
 * record and larger ones on the heap; the release code tells them apart by comparing pointers with
 * the inline arrays. A mask bit per kind says which sections are present, and Pack and Unpack must
 * walk them in the same order. A setter replaces its whole kind at once. ZAN_CmdPool creates and
 * deletes commands and counts the live ones, so leaks show up in the log.
 */
#include "zan_cmd.h"

#include "zan_log.h"
#include "zan_wire.h"

#include <cstring>
#include <new>

using namespace zanwire;

namespace {

// Fills one numeric kind from runs of items. The new storage is filled
// before the old is released, so a kind can be set from its own items.
template <class T, class RunT>
bool setNumeric(uint16_t& mask, uint16_t bit, uint16_t& count, T*& items, T* inlineItems, uint16_t capacity,
    const RunT* runs, int nRuns)
{
    // Runs are laid end to end into one section, and a run with null items adds nothing. The
    // 64-bit sum cannot wrap before it is compared with the u16 limit.
    uint64_t total = 0;
    for (int i = 0; i < nRuns; ++i)
        total += runs[i].items ? runs[i].count : 0;

    // Also the outcome of a failed set: the kind ends up absent instead of keeping its old items.
    auto clear = [&] {
        if (items != inlineItems)
            delete[] items;
        items = nullptr;
        count = 0;
        mask &= uint16_t(~bit);
    };
    // An empty set takes the section off the wire and is a success, unlike the failures below.
    if (total == 0) {
        clear();
        return true;
    }
    // The wire carries a count as a u16.
    if (total > 0xFFFF) {
        clear();
        return false;
    }
    T* dest = total <= capacity ? inlineItems : new (std::nothrow) T[total];
    if (!dest) {
        clear();
        return false;
    }
    T* at = dest;
    for (int i = 0; i < nRuns; ++i) {
        if (!runs[i].items || runs[i].count == 0)
            continue;
        // memmove, because a run may lie in the inline array that is being filled.
        std::memmove(at, runs[i].items, runs[i].count * sizeof(T));
        at += runs[i].count;
    }
    if (items != inlineItems && items != dest)
        delete[] items;
    items = dest;
    count = uint16_t(total);
    mask |= bit;
    return true;
}

template <class T>
void releaseNumeric(uint16_t& count, T*& items, const T* inlineItems)
{
    if (items != inlineItems)
        delete[] items;
    items = nullptr;
    count = 0;
}

// Writes the count, then the items, advancing by what each writer returns. Nothing checks the
// room, so out must already hold the whole section.
template <class T>
uint32_t packNumeric(char* out, uint32_t pos, uint16_t count, const T* items, int (*write)(char*, T))
{
    pos += int16tobuf(out + pos, count);
    for (uint16_t i = 0; i < count; ++i)
        pos += write(out + pos, items[i]);
    return pos;
}

// Overrun means the bytes contradict their own counts or sizes, and Unpack logs it; a failed
// allocation is not logged there.
enum class Parse {
    Ok,
    Overrun,
    NoMemory
};

// Reads one numeric section within [pos, end) of a command.
template <class T>
Parse unpackNumeric(const char* cmd, uint32_t& pos, uint32_t end, uint32_t itemSize, uint16_t& count, T*& items,
    T* inlineItems, uint16_t capacity, int (*read)(const char*, T*))
{
    // pos never passes end, so this unsigned subtraction cannot wrap.
    if (end - pos < 2)
        return Parse::Overrun;
    const uint16_t n = getU16(cmd + pos);
    pos += 2;
    // Checked before allocating: a forged count must not cost memory.
    if (uint64_t(n) * itemSize > end - pos)
        return Parse::Overrun;
    // A count of 0 is valid here: items then points at the inline array and the mask bit stays
    // set, whereas a setter given nothing clears the bit.
    T* dest = n <= capacity ? inlineItems : new (std::nothrow) T[n];
    if (!dest)
        return Parse::NoMemory;
    for (uint16_t i = 0; i < n; ++i)
        pos += read(cmd + pos, &dest[i]);
    // The record takes ownership only now, but no step since the allocation can fail, so nothing
    // leaks.
    items = dest;
    count = n;
    return Parse::Ok;
}

// Reads the buffers section within [pos, end) of a command.
Parse unpackBuffers(const char* cmd, uint32_t& pos, uint32_t end, uint16_t& count, char**& data, uint32_t*& sizes,
    char** inlineData, uint32_t* inlineSizes, uint16_t capacity)
{
    if (end - pos < 2)
        return Parse::Overrun;
    const uint16_t n = getU16(cmd + pos);
    pos += 2;
    // Each buffer takes at least its 4-byte size.
    if (uint64_t(n) * 4 > end - pos)
        return Parse::Overrun;
    if (n <= capacity) {
        data = inlineData;
        sizes = inlineSizes;
    } else {
        data = new (std::nothrow) char*[n];
        sizes = new (std::nothrow) uint32_t[n];
        // If just one array was allocated, the record already holds it while count is still 0, so
        // releaseBuffers frees it without looking at entries.
        if (!data || !sizes)
            return Parse::NoMemory;
    }
    // Cleared first: blocks read before a failure are released with the record.
    std::memset(data, 0, n * sizeof(char*));
    std::memset(sizes, 0, n * sizeof(uint32_t));
    // Must be set before the loop, since releaseBuffers walks only this many entries.
    count = n;
    for (uint16_t i = 0; i < n; ++i) {
        if (end - pos < 4)
            return Parse::Overrun;
        const uint32_t size = getU32(cmd + pos);
        pos += 4;
        if (size > end - pos)
            return Parse::Overrun;
        // An empty buffer keeps a null pointer and size 0, so GetBufferData can return null for a
        // valid index.
        if (size == 0)
            continue;
        // One byte more than the size: a 0 after the bytes, so a text that
        // arrived without its NUL still ends in memory.
        char* block = new (std::nothrow) char[size_t(size) + 1];
        if (!block)
            return Parse::NoMemory;
        std::memcpy(block, cmd + pos, size);
        block[size] = '\0';
        data[i] = block;
        sizes[i] = size;
        pos += size;
    }
    return Parse::Ok;
}

// These wrappers give the integer converters the exact parameter types that packNumeric and
// unpackNumeric expect.
int writeShort(char* p, uint16_t v) { return int16tobuf(p, v); }
int writeLong(char* p, uint32_t v) { return int32tobuf(p, v); }
int writeLong64(char* p, uint64_t v) { return int64tobuf(p, v); }
int readShort(const char* p, uint16_t* v) { return buftoint16(p, v); }
int readLong(const char* p, uint32_t* v) { return buftoint32(p, v); }
int readLong64(const char* p, uint64_t* v) { return buftoint64(p, v); }

// The getters log through this and then return 0 or null, so a caller can tell a missing item from
// a real 0 only by checking the count first.
void outOfRange(const char* word, uint16_t count, uint16_t index)
{
    ZAN_Comm_Errorf(
        0, "***??? Error - Requesting %s out of Range, have %d, requested %d.\n", word, int(count), int(index));
}

} // namespace

ZAN_Cmd::ZAN_Cmd() = default;

ZAN_Cmd::~ZAN_Cmd() { Reset(); }

// Tells blocks carved out of m_aData from heap blocks, which alone may be deleted. Integers are
// compared because C++ does not define an order for unrelated pointers, and testing the start
// first keeps the subtraction from wrapping.
bool ZAN_Cmd::inDataArea(const char* p) const
{
    const auto at = reinterpret_cast<uintptr_t>(p);
    const auto start = reinterpret_cast<uintptr_t>(m_aData);
    return at >= start && at - start < kDataAreaSize;
}

// Also cleans up a half-built set: null entries are skipped and deleting a null array does
// nothing. The blocks must go before the array that lists them.
void ZAN_Cmd::releaseBuffers()
{
    if (m_pBufferData) {
        for (uint16_t i = 0; i < m_nNumBuffers; ++i) {
            if (m_pBufferData[i] && !inDataArea(m_pBufferData[i]))
                delete[] m_pBufferData[i];
        }
        if (m_pBufferData != m_aBufferData)
            delete[] m_pBufferData;
    }
    if (m_pBufferSizes != m_aBufferSizes)
        delete[] m_pBufferSizes;
    m_pBufferData = nullptr;
    m_pBufferSizes = nullptr;
    m_nNumBuffers = 0;
    m_nMask &= uint16_t(~kBuffersBit);
}

// Clears the mask bit of the buffers only; Reset and Unpack overwrite the whole mask afterwards.
void ZAN_Cmd::releaseStorage()
{
    releaseNumeric(m_nNumShorts, m_pShorts, m_aShorts);
    releaseNumeric(m_nNumLongs, m_pLongs, m_aLongs);
    releaseNumeric(m_nNumLong64s, m_pLong64s, m_aLong64s);
    releaseNumeric(m_nNumFloats, m_pFloats, m_aFloats);
    releaseNumeric(m_nNumDoubles, m_pDoubles, m_aDoubles);
    releaseBuffers();
}

// Clearing m_bSetterFailed lets Pack work again, which a later successful setter does not do.
// m_pNext is dropped without freeing the command it points to.
void ZAN_Cmd::Reset()
{
    releaseStorage();
    m_nLength = 0;
    m_nCommand = 0;
    m_nMask = 0;
    m_pNext = nullptr;
    m_bSetterFailed = false;
}

// Changes the command number only; items already set stay.
bool ZAN_Cmd::SetSimpleCommand(uint16_t command)
{
    m_nCommand = command;
    return true;
}

uint32_t ZAN_Cmd::CalculateBufferSize()
{
    // Length (4), command (2) and mask (2) make the first 8 bytes, and each present kind adds a
    // 2-byte count. One short and the string "hi" give 8 + 2 + 2 + 2 + (4 + 3) = 21.
    uint64_t size = 8;
    for (uint16_t bit = kShortsBit; bit <= kBuffersBit; bit <<= 1)
        size += (m_nMask & bit) ? 2 : 0;
    size += 2u * m_nNumShorts + 4u * (m_nNumLongs + m_nNumFloats) + 8u * (m_nNumLong64s + m_nNumDoubles);
    if (m_nMask & kBuffersBit) {
        for (uint16_t i = 0; i < m_nNumBuffers; ++i)
            size += 4 + uint64_t(m_pBufferSizes[i]);
    }
    // Huge buffers must not wrap the size into a small one that a packer
    // would then allocate: the largest value is refused as too big to send.
    m_nLength = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(size);
    return m_nLength;
}

// Nothing here checks the room, so out must hold at least CalculateBufferSize() bytes. Returns the
// bytes written, or 0 when the command is refused.
uint32_t ZAN_Cmd::Pack(char* out)
{
    // A command missing items a setter could not store must not go out as if whole.
    if (m_bSetterFailed)
        return 0;
    // The first 4 bytes are left for the length, which is written last, once the end is known.
    uint32_t pos = 4;
    pos += int16tobuf(out + pos, m_nCommand);
    pos += int16tobuf(out + pos, m_nMask);
    // No marker stands between sections; the mask and this fixed order are all a reader has to
    // tell them apart.
    if (m_nMask & kShortsBit)
        pos = packNumeric(out, pos, m_nNumShorts, m_pShorts, writeShort);
    if (m_nMask & kLongsBit)
        pos = packNumeric(out, pos, m_nNumLongs, m_pLongs, writeLong);
    if (m_nMask & kLong64sBit)
        pos = packNumeric(out, pos, m_nNumLong64s, m_pLong64s, writeLong64);
    if (m_nMask & kFloatsBit)
        pos = packNumeric(out, pos, m_nNumFloats, m_pFloats, floattobuf);
    if (m_nMask & kDoublesBit)
        pos = packNumeric(out, pos, m_nNumDoubles, m_pDoubles, doubletobuf);
    if (m_nMask & kBuffersBit) {
        pos += int16tobuf(out + pos, m_nNumBuffers);
        for (uint16_t i = 0; i < m_nNumBuffers; ++i) {
            const uint32_t size = m_pBufferSizes[i];
            pos += int32tobuf(out + pos, size);
            if (size == 0)
                continue;
            // A size without data goes out as zeros, which keeps the bytes in step with the size
            // just written.
            if (m_pBufferData[i])
                std::memcpy(out + pos, m_pBufferData[i], size);
            else
                std::memset(out + pos, 0, size);
            pos += size;
        }
    }
    m_nLength = pos;
    int32tobuf(out, pos);
    return pos;
}

// Reads the command at data + offset and returns its length, or 0 when it cannot be used. With
// offset 20 and total 50, a stated length of 30 is accepted and 31 refused.
uint32_t ZAN_Cmd::Unpack(const char* data, uint32_t offset, uint32_t total)
{
    // Testing offset against total first keeps total - offset from wrapping.
    if (!data || offset > total || total - offset < 8)
        return 0;
    // A record that is not fresh would leak what it holds.
    releaseStorage();

    const char* cmd = data + offset;
    const uint32_t length = getU32(cmd);
    m_nLength = length;
    m_nCommand = getU16(cmd + 4);
    m_nMask = getU16(cmd + 6);
    // A length below 8 would put end before pos and make the later end - pos checks wrap.
    if (length > total - offset || length < 8)
        return 0;

    // Every item must end within the command's own length, not merely within
    // the input: the caller advances by that length to the next command.
    const uint32_t end = length;
    uint32_t pos = 8;
    // A section is read only if those before it succeeded, because pos marks its start only then.
    Parse result = Parse::Ok;
    if (result == Parse::Ok && (m_nMask & kShortsBit))
        result = unpackNumeric(cmd, pos, end, 2, m_nNumShorts, m_pShorts, m_aShorts, kInlineShorts, readShort);
    if (result == Parse::Ok && (m_nMask & kLongsBit))
        result = unpackNumeric(cmd, pos, end, 4, m_nNumLongs, m_pLongs, m_aLongs, kInlineLongs, readLong);
    if (result == Parse::Ok && (m_nMask & kLong64sBit))
        result = unpackNumeric(cmd, pos, end, 8, m_nNumLong64s, m_pLong64s, m_aLong64s, kInlineLong64s, readLong64);
    if (result == Parse::Ok && (m_nMask & kFloatsBit))
        result = unpackNumeric(cmd, pos, end, 4, m_nNumFloats, m_pFloats, m_aFloats, kInlineFloats, buftofloat);
    if (result == Parse::Ok && (m_nMask & kDoublesBit))
        result = unpackNumeric(cmd, pos, end, 8, m_nNumDoubles, m_pDoubles, m_aDoubles, kInlineDoubles, buftodouble);
    if (result == Parse::Ok && (m_nMask & kBuffersBit))
        result = unpackBuffers(
            cmd, pos, end, m_nNumBuffers, m_pBufferData, m_pBufferSizes, m_aBufferData, m_aBufferSizes, kInlineBuffers);

    if (result == Parse::Overrun)
        ZAN_Comm_Error("***!!! Error - Failure Unpacking Command!!!\n", 0);
    // Bytes between the last section and the stated length are skipped, not refused. After a
    // failure the record may still hold the sections read so far, until it is reset or unpacked
    // again.
    return result == Parse::Ok ? length : 0;
}

// In each of these overloads failed() runs only when setNumeric returns false; an empty set does
// not reach it.
bool ZAN_Cmd::setRuns(const Run<uint16_t>* runs, int nRuns)
{
    return setNumeric(m_nMask, kShortsBit, m_nNumShorts, m_pShorts, m_aShorts, kInlineShorts, runs,
               nRuns)
        || failed();
}

bool ZAN_Cmd::setRuns(const Run<uint32_t>* runs, int nRuns)
{
    return setNumeric(m_nMask, kLongsBit, m_nNumLongs, m_pLongs, m_aLongs, kInlineLongs, runs,
               nRuns)
        || failed();
}

bool ZAN_Cmd::setRuns(const Run<uint64_t>* runs, int nRuns)
{
    return setNumeric(m_nMask, kLong64sBit, m_nNumLong64s, m_pLong64s, m_aLong64s, kInlineLong64s, runs,
               nRuns)
        || failed();
}

bool ZAN_Cmd::setRuns(const Run<float>* runs, int nRuns)
{
    return setNumeric(m_nMask, kFloatsBit, m_nNumFloats, m_pFloats, m_aFloats, kInlineFloats, runs,
               nRuns)
        || failed();
}

bool ZAN_Cmd::setRuns(const Run<double>* runs, int nRuns)
{
    return setNumeric(m_nMask, kDoublesBit, m_nNumDoubles, m_pDoubles, m_aDoubles, kInlineDoubles, runs,
               nRuns)
        || failed();
}

bool ZAN_Cmd::setBufferRuns(const BufferRun* runs, int nRuns)
{
    uint64_t total = 0;
    for (int i = 0; i < nRuns; ++i)
        total += runs[i].data ? runs[i].count : 0;

    // The old buffers go before any source is read, so unlike a numeric run, a source must not
    // point into this command's own buffers.
    releaseBuffers();
    if (total == 0)
        return true;
    // The release above has already emptied the kind, so a refused set leaves no buffers behind.
    if (total > 0xFFFF)
        return failed();
    if (total <= kInlineBuffers) {
        m_pBufferData = m_aBufferData;
        m_pBufferSizes = m_aBufferSizes;
    } else {
        m_pBufferData = new (std::nothrow) char*[total];
        m_pBufferSizes = new (std::nothrow) uint32_t[total];
        if (!m_pBufferData || !m_pBufferSizes) {
            releaseBuffers();
            return failed();
        }
    }
    std::memset(m_pBufferData, 0, total * sizeof(char*));
    std::memset(m_pBufferSizes, 0, total * sizeof(uint32_t));
    // Set before any block is stored, so that releaseBuffers can find the blocks on the failure
    // paths below.
    m_nNumBuffers = uint16_t(total);

    uint32_t used = 0; // of the data area
    uint16_t index = 0;
    for (int r = 0; r < nRuns; ++r) {
        const BufferRun& run = runs[r];
        if (!run.data)
            continue;
        // index runs on across the runs and also advances past skipped entries, so a missing
        // source keeps its place as a null of size 0 and later items do not shift.
        for (uint32_t j = 0; j < run.count; ++j, ++index) {
            const char* source = run.data[j];
            const bool text = run.sizes == nullptr;
            // A string's size counts its NUL; a missing source is an absent item.
            const uint64_t size = !source ? 0 : text ? std::strlen(source) + 1 : run.sizes[j];
            if (size == 0)
                continue;
            if (size > 0xFFFFFFFFu) {
                releaseBuffers();
                return failed();
            }
            // Raw bytes get a 0 after them that the size does not count, as
            // received buffers do, so a copy of a received command keeps it.
            const uint64_t room = text ? size : size + 1;
            char* block;
            // The strict comparison leaves a byte for the 0 after raw data: with 10 bytes left, 9
            // raw bytes and their 0 fill the area exactly, while 10 go to the heap. So used never
            // exceeds the area and the subtraction cannot wrap.
            if (size < kDataAreaSize - used) {
                block = m_aData + used;
                used += uint32_t(room);
            } else {
                block = new (std::nothrow) char[room];
                if (!block) {
                    releaseBuffers();
                    return failed();
                }
            }
            std::memcpy(block, source, size);
            if (!text)
                block[size] = '\0';
            m_pBufferData[index] = block;
            m_pBufferSizes[index] = uint32_t(size);
        }
    }
    // The section counts as present only once every entry is stored.
    m_nMask |= kBuffersBit;
    return true;
}

bool ZAN_Cmd::SetShorts(uint16_t count, const uint16_t* items)
{
    const Run<uint16_t> run{items, count};
    return setRuns(&run, 1);
}

bool ZAN_Cmd::SetLongs(uint16_t count, const uint32_t* items)
{
    const Run<uint32_t> run{items, count};
    return setRuns(&run, 1);
}

bool ZAN_Cmd::SetLong64s(uint16_t count, const uint64_t* items)
{
    const Run<uint64_t> run{items, count};
    return setRuns(&run, 1);
}

bool ZAN_Cmd::SetFloats(uint16_t count, const float* items)
{
    const Run<float> run{items, count};
    return setRuns(&run, 1);
}

bool ZAN_Cmd::SetDoubles(uint16_t count, const double* items)
{
    const Run<double> run{items, count};
    return setRuns(&run, 1);
}

bool ZAN_Cmd::SetStrings(uint16_t count, const char* const* strings)
{
    // Null sizes mark the run as strings, which setBufferRuns measures with strlen, so each
    // non-null entry must end in a NUL.
    const BufferRun run{strings, nullptr, count};
    return setBufferRuns(&run, 1);
}

bool ZAN_Cmd::SetBuffers(uint16_t count, const char* const* data, const uint32_t* sizes)
{
    // Without sizes every entry would be taken for a string.
    if (!sizes)
        count = 0;
    const BufferRun run{data, sizes, count};
    return setBufferRuns(&run, 1);
}

// These counts are 0 when the kind's mask bit is off; the indexed getters below check the stored
// count alone.
uint16_t ZAN_Cmd::GetNumShorts() const { return (m_nMask & kShortsBit) ? m_nNumShorts : 0; }
uint16_t ZAN_Cmd::GetNumLongs() const { return (m_nMask & kLongsBit) ? m_nNumLongs : 0; }
uint16_t ZAN_Cmd::GetNumLong64s() const { return (m_nMask & kLong64sBit) ? m_nNumLong64s : 0; }
uint16_t ZAN_Cmd::GetNumFloats() const { return (m_nMask & kFloatsBit) ? m_nNumFloats : 0; }
uint16_t ZAN_Cmd::GetNumDoubles() const { return (m_nMask & kDoublesBit) ? m_nNumDoubles : 0; }
uint16_t ZAN_Cmd::GetNumBuffers() const { return (m_nMask & kBuffersBit) ? m_nNumBuffers : 0; }

uint16_t ZAN_Cmd::GetShort(uint16_t i) const
{
    if (i < m_nNumShorts)
        return m_pShorts[i];
    outOfRange("Short", m_nNumShorts, i);
    return 0;
}

uint32_t ZAN_Cmd::GetLong(uint16_t i) const
{
    if (i < m_nNumLongs)
        return m_pLongs[i];
    outOfRange("Long", m_nNumLongs, i);
    return 0;
}

uint64_t ZAN_Cmd::GetLong64(uint16_t i) const
{
    if (i < m_nNumLong64s)
        return m_pLong64s[i];
    outOfRange("Long64", m_nNumLong64s, i);
    return 0;
}

float ZAN_Cmd::GetFloat(uint16_t i) const
{
    if (i < m_nNumFloats)
        return m_pFloats[i];
    outOfRange("Float", m_nNumFloats, i);
    return 0;
}

double ZAN_Cmd::GetDouble(uint16_t i) const
{
    if (i < m_nNumDoubles)
        return m_pDoubles[i];
    outOfRange("Double", m_nNumDoubles, i);
    return 0;
}

uint32_t ZAN_Cmd::GetBufferSize(uint16_t i) const
{
    if (i < m_nNumBuffers)
        return m_pBufferSizes[i];
    outOfRange("BufferLen", m_nNumBuffers, i);
    return 0;
}

// The block stays the command's property: setting the buffers again, Reset or a new Unpack makes
// the pointer invalid.
const char* ZAN_Cmd::GetBufferData(uint16_t i) const
{
    if (i < m_nNumBuffers)
        return m_pBufferData[i];
    outOfRange("BufferArg", m_nNumBuffers, i);
    return nullptr;
}

ZAN_CmdPool::ZAN_CmdPool(uint32_t maximum, uint32_t step)
    : m_nMark(maximum)
    , m_nStep(step)
{ }

// Only reports commands still out; it does not delete them.
ZAN_CmdPool::~ZAN_CmdPool()
{
    if (m_nCount != 0)
        ZAN_Comm_Errorf(
            0, "***Waring!!! Shutting down with %d Commands that were not freed. (Memory Leak?)\n", int(m_nCount));
}

// Returns null when the allocation fails and counts only commands really made. Each must come back
// through free_command, or the count stays too high.
ZAN_Cmd* ZAN_CmdPool::new_command()
{
    auto* cmd = new (std::nothrow) ZAN_Cmd;
    if (!cmd)
        return nullptr;
    ++m_nCount;
    // The mark is a warning level, not a limit: with maximum 100 and step 10, the 101st live
    // command logs and raises it to 110, and the next warning comes at 111. Freeing commands does
    // not lower it.
    if (m_nCount > m_nMark) {
        m_nMark += m_nStep;
        ZAN_Comm_Errorf(0,
            "***Warning!!! Number of Commands at new maximum - now have %d Commands. (Memory Leak or "
            "new Max Usage?)\n",
            int(m_nCount));
    }
    ZAN_Comm_Errorf(5, " Allocate Command          (0x%lx)  Count: %d \n", (unsigned long)cmd, int(m_nCount));
    cmd->m_nMarker = 0x1234;
    return cmd;
}

// Null is ignored and leaves the count alone. The command is deleted, not kept for reuse, so it
// must have come from new_command.
void ZAN_CmdPool::free_command(ZAN_Cmd*& cmd)
{
    if (!cmd)
        return;
    cmd->Reset();
    --m_nCount;
    ZAN_Comm_Errorf(5, "        Free_command        (0x%lx) Count: %d \n", (unsigned long)cmd, int(m_nCount));
    delete cmd;
}
