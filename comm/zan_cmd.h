#pragma once

// One command of a packet: a number and up to six typed lists of items
// (shorts, longs, 64-bit longs, floats, doubles, byte buffers), its wire form,
// and the pool that hands command records out.

#include <cstdint>

struct _Transfer_File;

class ZAN_Cmd
{
public:
    // Type mask bits: a kind is on the wire only when its bit is set.
    static constexpr uint16_t kShortsBit = 0x01;
    static constexpr uint16_t kLongsBit = 0x02;
    static constexpr uint16_t kLong64sBit = 0x04;
    static constexpr uint16_t kFloatsBit = 0x08;
    static constexpr uint16_t kDoublesBit = 0x10;
    static constexpr uint16_t kBuffersBit = 0x20;

    // Inline capacities: small commands, the usual case, need no heap arrays.
    static constexpr uint16_t kInlineShorts = 10;
    static constexpr uint16_t kInlineLongs = 8;
    static constexpr uint16_t kInlineLong64s = 2;
    static constexpr uint16_t kInlineFloats = 2;
    static constexpr uint16_t kInlineDoubles = 2;
    static constexpr uint16_t kInlineBuffers = 10;
    static constexpr uint32_t kDataAreaSize = 512;

    ZAN_Cmd();
    ~ZAN_Cmd();
    // A record points into itself and owns heap blocks: never copied whole.
    ZAN_Cmd(const ZAN_Cmd&) = delete;
    ZAN_Cmd& operator=(const ZAN_Cmd&) = delete;

    void Reset();
    uint32_t CalculateBufferSize();
    // out must have room for CalculateBufferSize() bytes.
    uint32_t Pack(char* out);
    // Parses the command starting offset bytes into data, of which total bytes
    // are valid; answers its length, 0 when refused. Expects a fresh record.
    uint32_t Unpack(const char* data, uint32_t offset, uint32_t total);

    // Kind setters; a count of 0 or null items empties the kind and clears its
    // bit. False when storage could not be had; the kind is then empty.
    bool SetShorts(uint16_t count, const uint16_t* items);
    bool SetLongs(uint16_t count, const uint32_t* items);
    bool SetLong64s(uint16_t count, const uint64_t* items);
    bool SetFloats(uint16_t count, const float* items);
    bool SetDoubles(uint16_t count, const double* items);
    // Strings travel with their NUL; a null string is a buffer of size 0. The
    // buffers kind releases what it held first, so sources must lie outside
    // this record.
    bool SetStrings(uint16_t count, const char* const* strings);
    bool SetBuffers(uint16_t count, const char* const* data, const uint32_t* sizes);

    uint16_t GetNumShorts() const;
    uint16_t GetNumLongs() const;
    uint16_t GetNumLong64s() const;
    uint16_t GetNumFloats() const;
    uint16_t GetNumDoubles() const;
    uint16_t GetNumBuffers() const;

    uint16_t GetShort(uint16_t i) const;
    uint32_t GetLong(uint16_t i) const;
    uint64_t GetLong64(uint16_t i) const;
    float GetFloat(uint16_t i) const;
    double GetDouble(uint16_t i) const;
    uint32_t GetBufferSize(uint16_t i) const;
    // Every nonempty buffer is followed in memory by a 0 byte that its size
    // does not count, so a received text can always be read as a C string.
    const char* GetBufferData(uint16_t i) const;

    bool SetSimpleCommand(uint16_t command);
    bool is_allocated() const { return m_nMarker == 0x1234; }
    // True once a setter could not store its items: such a command is
    // incomplete, so Pack refuses it (answers 0) and it never goes out.
    bool SetterFailed() const { return m_bSetterFailed; }

    // Typed accessors, named by signature: W u16, L u32, X u64, S string,
    // B sized buffer, A array, a digit repeats the next letter. A setter
    // answers false when a kind could not be stored; a getter answers false,
    // writing nothing, when the command lacks the expected number or shape.
    bool SetCommand_L(uint16_t command, uint32_t l);
    bool GetCommand_L(uint16_t command, uint32_t* l);
    bool SetCommand_LW(uint16_t command, uint32_t l, uint16_t w);
    bool GetCommand_LW(uint16_t command, uint32_t* l, uint16_t* w);
    bool SetCommand_2L(uint16_t command, uint32_t l1, uint32_t l2);
    bool GetCommand_2L(uint16_t command, uint32_t* l1, uint32_t* l2);
    bool SetCommand_3L(uint16_t command, uint32_t l1, uint32_t l2, uint32_t l3);
    bool GetCommand_3L(uint16_t command, uint32_t* l1, uint32_t* l2, uint32_t* l3);
    bool SetCommand_5L(uint16_t command, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4, uint32_t l5);
    bool GetCommand_5L(uint16_t command, uint32_t* l1, uint32_t* l2, uint32_t* l3, uint32_t* l4, uint32_t* l5);
    bool SetCommand_8L(uint16_t command, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4, uint32_t l5, uint32_t l6,
        uint32_t l7, uint32_t l8);
    bool GetCommand_8L(uint16_t command, uint32_t* l1, uint32_t* l2, uint32_t* l3, uint32_t* l4, uint32_t* l5,
        uint32_t* l6, uint32_t* l7, uint32_t* l8);
    bool SetCommand_L2W(uint16_t command, uint32_t l, uint16_t w1, uint16_t w2);
    bool GetCommand_L2W(uint16_t command, uint32_t* l, uint16_t* w1, uint16_t* w2);
    bool SetCommand_L3W(uint16_t command, uint32_t l, uint16_t w1, uint16_t w2, uint16_t w3);
    bool GetCommand_L3W(uint16_t command, uint32_t* l, uint16_t* w1, uint16_t* w2, uint16_t* w3);
    bool SetCommand_2LW(uint16_t command, uint32_t l1, uint32_t l2, uint16_t w);
    bool GetCommand_2LW(uint16_t command, uint32_t* l1, uint32_t* l2, uint16_t* w);
    bool SetCommand_XL(uint16_t command, uint64_t x, uint32_t l);
    bool GetCommand_XL(uint16_t command, uint64_t* x, uint32_t* l);
    bool SetCommand_S(uint16_t command, const char* s);
    bool GetCommand_S(uint16_t command, char** s);
    bool SetCommand_SW(uint16_t command, const char* s, uint16_t w);
    bool GetCommand_SW(uint16_t command, char** s, uint16_t* w);
    bool SetCommand_SL(uint16_t command, const char* s, uint32_t l);
    bool GetCommand_SL(uint16_t command, char** s, uint32_t* l);
    bool SetCommand_SLW(uint16_t command, const char* s, uint32_t l, uint16_t w);
    bool GetCommand_SLW(uint16_t command, char** s, uint32_t* l, uint16_t* w);
    bool SetCommand_SL2W(uint16_t command, const char* s, uint32_t l, uint16_t w1, uint16_t w2);
    bool GetCommand_SL2W(uint16_t command, char** s, uint32_t* l, uint16_t* w1, uint16_t* w2);
    bool SetCommand_SL3W(uint16_t command, const char* s, uint32_t l, uint16_t w1, uint16_t w2, uint16_t w3);
    bool GetCommand_SL3W(uint16_t command, char** s, uint32_t* l, uint16_t* w1, uint16_t* w2, uint16_t* w3);
    bool SetCommand_S2L(uint16_t command, const char* s, uint32_t l1, uint32_t l2);
    bool GetCommand_S2L(uint16_t command, char** s, uint32_t* l1, uint32_t* l2);
    bool SetCommand_S2LW(uint16_t command, const char* s, uint32_t l1, uint32_t l2, uint16_t w);
    bool GetCommand_S2LW(uint16_t command, char** s, uint32_t* l1, uint32_t* l2, uint16_t* w);
    bool SetCommand_S2L3W(
        uint16_t command, const char* s, uint32_t l1, uint32_t l2, uint16_t w1, uint16_t w2, uint16_t w3);
    bool GetCommand_S2L3W(
        uint16_t command, char** s, uint32_t* l1, uint32_t* l2, uint16_t* w1, uint16_t* w2, uint16_t* w3);
    bool SetCommand_S3L(uint16_t command, const char* s, uint32_t l1, uint32_t l2, uint32_t l3);
    bool GetCommand_S3L(uint16_t command, char** s, uint32_t* l1, uint32_t* l2, uint32_t* l3);
    bool SetCommand_S3L2W(
        uint16_t command, const char* s, uint32_t l1, uint32_t l2, uint32_t l3, uint16_t w1, uint16_t w2);
    bool GetCommand_S3L2W(
        uint16_t command, char** s, uint32_t* l1, uint32_t* l2, uint32_t* l3, uint16_t* w1, uint16_t* w2);
    bool SetCommand_S3L3W(
        uint16_t command, const char* s, uint32_t l1, uint32_t l2, uint32_t l3, uint16_t w1, uint16_t w2, uint16_t w3);
    bool GetCommand_S3L3W(
        uint16_t command, char** s, uint32_t* l1, uint32_t* l2, uint32_t* l3, uint16_t* w1, uint16_t* w2, uint16_t* w3);
    bool SetCommand_S6LW(uint16_t command, const char* s, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4,
        uint32_t l5, uint32_t l6, uint16_t w);
    bool GetCommand_S6LW(uint16_t command, char** s, uint32_t* l1, uint32_t* l2, uint32_t* l3, uint32_t* l4,
        uint32_t* l5, uint32_t* l6, uint16_t* w);
    bool SetCommand_SX(uint16_t command, const char* s, uint64_t x);
    bool GetCommand_SX(uint16_t command, char** s, uint64_t* x);
    bool SetCommand_SXL(uint16_t command, const char* s, uint64_t x, uint32_t l);
    bool GetCommand_SXL(uint16_t command, char** s, uint64_t* x, uint32_t* l);
    bool SetCommand_SXLW(uint16_t command, const char* s, uint64_t x, uint32_t l, uint16_t w);
    bool GetCommand_SXLW(uint16_t command, char** s, uint64_t* x, uint32_t* l, uint16_t* w);
    bool SetCommand_2S(uint16_t command, const char* s1, const char* s2);
    bool GetCommand_2S(uint16_t command, char** s1, char** s2);
    bool SetCommand_2SW(uint16_t command, const char* s1, const char* s2, uint16_t w);
    bool GetCommand_2SW(uint16_t command, char** s1, char** s2, uint16_t* w);
    bool SetCommand_2SL(uint16_t command, const char* s1, const char* s2, uint32_t l);
    bool GetCommand_2SL(uint16_t command, char** s1, char** s2, uint32_t* l);
    bool SetCommand_2SLW(uint16_t command, const char* s1, const char* s2, uint32_t l, uint16_t w);
    bool GetCommand_2SLW(uint16_t command, char** s1, char** s2, uint32_t* l, uint16_t* w);
    bool SetCommand_2SL2W(uint16_t command, const char* s1, const char* s2, uint32_t l, uint16_t w1, uint16_t w2);
    bool GetCommand_2SL2W(uint16_t command, char** s1, char** s2, uint32_t* l, uint16_t* w1, uint16_t* w2);
    bool SetCommand_2SL3W(
        uint16_t command, const char* s1, const char* s2, uint32_t l, uint16_t w1, uint16_t w2, uint16_t w3);
    bool GetCommand_2SL3W(
        uint16_t command, char** s1, char** s2, uint32_t* l, uint16_t* w1, uint16_t* w2, uint16_t* w3);
    bool SetCommand_3SL(uint16_t command, const char* s1, const char* s2, const char* s3, uint32_t l);
    bool GetCommand_3SL(uint16_t command, char** s1, char** s2, char** s3, uint32_t* l);
    bool SetCommand_3S2L(uint16_t command, const char* s1, const char* s2, const char* s3, uint32_t l1, uint32_t l2);
    bool GetCommand_3S2L(uint16_t command, char** s1, char** s2, char** s3, uint32_t* l1, uint32_t* l2);
    bool SetCommand_2S2L(uint16_t command, const char* s1, const char* s2, uint32_t l1, uint32_t l2);
    bool GetCommand_2S2L(uint16_t command, char** s1, char** s2, uint32_t* l1, uint32_t* l2);
    bool SetCommand_2S2L2W(
        uint16_t command, const char* s1, const char* s2, uint32_t l1, uint32_t l2, uint16_t w1, uint16_t w2);
    bool GetCommand_2S2L2W(
        uint16_t command, char** s1, char** s2, uint32_t* l1, uint32_t* l2, uint16_t* w1, uint16_t* w2);
    bool SetCommand_2S3L(uint16_t command, const char* s1, const char* s2, uint32_t l1, uint32_t l2, uint32_t l3);
    bool GetCommand_2S3L(uint16_t command, char** s1, char** s2, uint32_t* l1, uint32_t* l2, uint32_t* l3);
    bool SetCommand_2S3LW(
        uint16_t command, const char* s1, const char* s2, uint32_t l1, uint32_t l2, uint32_t l3, uint16_t w);
    bool GetCommand_2S3LW(
        uint16_t command, char** s1, char** s2, uint32_t* l1, uint32_t* l2, uint32_t* l3, uint16_t* w);
    bool SetCommand_2S3L2W(uint16_t command, const char* s1, const char* s2, uint32_t l1, uint32_t l2, uint32_t l3,
        uint16_t w1, uint16_t w2);
    bool GetCommand_2S3L2W(
        uint16_t command, char** s1, char** s2, uint32_t* l1, uint32_t* l2, uint32_t* l3, uint16_t* w1, uint16_t* w2);
    bool SetCommand_2S3L3W(uint16_t command, const char* s1, const char* s2, uint32_t l1, uint32_t l2, uint32_t l3,
        uint16_t w1, uint16_t w2, uint16_t w3);
    bool GetCommand_2S3L3W(uint16_t command, char** s1, char** s2, uint32_t* l1, uint32_t* l2, uint32_t* l3,
        uint16_t* w1, uint16_t* w2, uint16_t* w3);
    bool SetCommand_2S4L(
        uint16_t command, const char* s1, const char* s2, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4);
    bool GetCommand_2S4L(
        uint16_t command, char** s1, char** s2, uint32_t* l1, uint32_t* l2, uint32_t* l3, uint32_t* l4);
    bool SetCommand_2SXL(uint16_t command, const char* s1, const char* s2, uint64_t x, uint32_t l);
    bool GetCommand_2SXL(uint16_t command, char** s1, char** s2, uint64_t* x, uint32_t* l);
    bool SetCommand_2SXLW(uint16_t command, const char* s1, const char* s2, uint64_t x, uint32_t l, uint16_t w);
    bool GetCommand_2SXLW(uint16_t command, char** s1, char** s2, uint64_t* x, uint32_t* l, uint16_t* w);
    bool SetCommand_2SX2L(uint16_t command, const char* s1, const char* s2, uint64_t x, uint32_t l1, uint32_t l2);
    bool GetCommand_2SX2L(uint16_t command, char** s1, char** s2, uint64_t* x, uint32_t* l1, uint32_t* l2);
    bool SetCommand_2SX2LW(
        uint16_t command, const char* s1, const char* s2, uint64_t x, uint32_t l1, uint32_t l2, uint16_t w);
    bool GetCommand_2SX2LW(
        uint16_t command, char** s1, char** s2, uint64_t* x, uint32_t* l1, uint32_t* l2, uint16_t* w);
    bool SetCommand_2SXL2W(
        uint16_t command, const char* s1, const char* s2, uint64_t x, uint32_t l, uint16_t w1, uint16_t w2);
    bool GetCommand_2SXL2W(
        uint16_t command, char** s1, char** s2, uint64_t* x, uint32_t* l, uint16_t* w1, uint16_t* w2);
    bool SetCommand_2SX2L2W(uint16_t command, const char* s1, const char* s2, uint64_t x, uint32_t l1, uint32_t l2,
        uint16_t w1, uint16_t w2);
    bool GetCommand_2SX2L2W(
        uint16_t command, char** s1, char** s2, uint64_t* x, uint32_t* l1, uint32_t* l2, uint16_t* w1, uint16_t* w2);
    bool SetCommand_2SX3L2W(uint16_t command, const char* s1, const char* s2, uint64_t x, uint32_t l1, uint32_t l2,
        uint32_t l3, uint16_t w1, uint16_t w2);
    bool GetCommand_2SX3L2W(uint16_t command, char** s1, char** s2, uint64_t* x, uint32_t* l1, uint32_t* l2,
        uint32_t* l3, uint16_t* w1, uint16_t* w2);
    bool SetCommand_3S3L3W(uint16_t command, const char* s1, const char* s2, const char* s3, uint32_t l1, uint32_t l2,
        uint32_t l3, uint16_t w1, uint16_t w2, uint16_t w3);
    bool GetCommand_3S3L3W(uint16_t command, char** s1, char** s2, char** s3, uint32_t* l1, uint32_t* l2, uint32_t* l3,
        uint16_t* w1, uint16_t* w2, uint16_t* w3);
    bool SetCommand_2S3LX(
        uint16_t command, const char* s1, const char* s2, uint32_t l1, uint32_t l2, uint32_t l3, uint64_t x);
    bool GetCommand_2S3LX(
        uint16_t command, char** s1, char** s2, uint32_t* l1, uint32_t* l2, uint32_t* l3, uint64_t* x);
    bool SetCommand_3S3L(
        uint16_t command, const char* s1, const char* s2, const char* s3, uint32_t l1, uint32_t l2, uint32_t l3);
    bool GetCommand_3S3L(uint16_t command, char** s1, char** s2, char** s3, uint32_t* l1, uint32_t* l2, uint32_t* l3);
    bool SetCommand_3S2LX(
        uint16_t command, const char* s1, const char* s2, const char* s3, uint32_t l1, uint32_t l2, uint64_t x);
    bool GetCommand_3S2LX(uint16_t command, char** s1, char** s2, char** s3, uint32_t* l1, uint32_t* l2, uint64_t* x);
    // Arrays and sized buffers.
    bool SetCommand_AL(uint16_t command, uint16_t n, const uint32_t* a);
    bool GetCommand_AL(uint16_t command, uint16_t* n, uint32_t** a);
    bool SetCommand_3LAL(uint16_t command, uint32_t l1, uint32_t l2, uint32_t l3, uint16_t n, const uint32_t* a);
    bool GetCommand_3LAL(uint16_t command, uint32_t* l1, uint32_t* l2, uint32_t* l3, uint16_t* n, uint32_t** a);
    bool SetCommand_LALW(uint16_t command, uint32_t l, uint16_t n, const uint32_t* a, uint16_t w);
    bool GetCommand_LALW(uint16_t command, uint32_t* l, uint16_t* n, uint32_t** a, uint16_t* w);
    bool SetCommand_ALW(uint16_t command, uint16_t n, const uint32_t* a, uint16_t w);
    bool GetCommand_ALW(uint16_t command, uint16_t* n, uint32_t** a, uint16_t* w);
    bool SetCommand_AL2W(uint16_t command, uint16_t n, const uint32_t* a, uint16_t w1, uint16_t w2);
    bool GetCommand_AL2W(uint16_t command, uint16_t* n, uint32_t** a, uint16_t* w1, uint16_t* w2);
    bool SetCommand_AL2WAW(
        uint16_t command, uint16_t n, const uint32_t* a, uint16_t w1, uint16_t w2, uint16_t m, const uint16_t* b);
    bool GetCommand_AL2WAW(
        uint16_t command, uint16_t* n, uint32_t** a, uint16_t* w1, uint16_t* w2, uint16_t* m, uint16_t** b);
    bool SetCommand_SAS2L(uint16_t command, const char* s, uint16_t n, const char* const* a, uint32_t l1, uint32_t l2);
    bool GetCommand_SAS2L(uint16_t command, char** s, uint16_t* n, char*** a, uint32_t* l1, uint32_t* l2);
    bool SetCommand_SASALW(
        uint16_t command, const char* s, uint16_t n, const char* const* a, uint16_t m, const uint32_t* b, uint16_t w);
    bool GetCommand_SASALW(uint16_t command, char** s, uint16_t* n, char*** a, uint16_t* m, uint32_t** b, uint16_t* w);
    bool SetCommand_2SASAL3W(uint16_t command, const char* s1, const char* s2, uint16_t n, const char* const* a,
        uint16_t m, const uint32_t* b, uint16_t w1, uint16_t w2, uint16_t w3);
    bool GetCommand_2SASAL3W(uint16_t command, char** s1, char** s2, uint16_t* n, char*** a, uint16_t* m, uint32_t** b,
        uint16_t* w1, uint16_t* w2, uint16_t* w3);
    // The two long arrays' counts travel as shorts 4 and 5.
    bool SetCommand_3SAS2AL5W(uint16_t command, const char* s1, const char* s2, const char* s3, uint16_t n,
        const char* const* a, uint16_t m1, const uint32_t* b1, uint16_t m2, const uint32_t* b2, uint16_t w1,
        uint16_t w2, uint16_t w3, uint16_t w4, uint16_t w5);
    bool GetCommand_3SAS2AL5W(uint16_t command, char** s1, char** s2, char** s3, uint16_t* n, char*** a, uint16_t* m1,
        uint32_t** b1, uint16_t* m2, uint32_t** b2, uint16_t* w1, uint16_t* w2, uint16_t* w3, uint16_t* w4,
        uint16_t* w5);
    // The two long arrays' counts travel as shorts 0 and 1.
    bool SetCommand_ASL2AL(uint16_t command, uint16_t n, const char* const* a, uint32_t l, uint16_t m1,
        const uint32_t* b1, uint16_t m2, const uint32_t* b2);
    bool GetCommand_ASL2AL(uint16_t command, uint16_t* n, char*** a, uint32_t* l, uint16_t* m1, uint32_t** b1,
        uint16_t* m2, uint32_t** b2);
    bool SetCommand_B2LW(uint16_t command, uint32_t size, const char* data, uint32_t l1, uint32_t l2, uint16_t w);
    bool GetCommand_B2LW(uint16_t command, uint32_t* size, char** data, uint32_t* l1, uint32_t* l2, uint16_t* w);
    bool SetCommand_BAL2W(
        uint16_t command, uint32_t size, const char* data, uint16_t n, const uint32_t* a, uint16_t w1, uint16_t w2);
    bool GetCommand_BAL2W(
        uint16_t command, uint32_t* size, char** data, uint16_t* n, uint32_t** a, uint16_t* w1, uint16_t* w2);
    bool SetCommand_BAL3W(uint16_t command, uint32_t size, const char* data, uint16_t n, const uint32_t* a, uint16_t w1,
        uint16_t w2, uint16_t w3);
    bool GetCommand_BAL3W(uint16_t command, uint32_t* size, char** data, uint16_t* n, uint32_t** a, uint16_t* w1,
        uint16_t* w2, uint16_t* w3);
    bool SetCommand_BS3L(
        uint16_t command, const char* s, const char* data, uint32_t size, uint32_t l1, uint32_t l2, uint32_t l3);
    bool GetCommand_BS3L(
        uint16_t command, char** s, char** data, uint32_t* size, uint32_t* l1, uint32_t* l2, uint32_t* l3);
    bool SetCommand_BS3L4W(uint16_t command, const char* s, const char* data, uint32_t size, uint32_t l1, uint32_t l2,
        uint32_t l3, uint16_t w1, uint16_t w2, uint16_t w3, uint16_t w4);
    bool GetCommand_BS3L4W(uint16_t command, char** s, char** data, uint32_t* size, uint32_t* l1, uint32_t* l2,
        uint32_t* l3, uint16_t* w1, uint16_t* w2, uint16_t* w3, uint16_t* w4);

    // File transfer: a piece (command 27) and the refusal of a file command (7).
    bool SetCommandReceiveFilePiece(const _Transfer_File* file);
    bool GetCommandReceiveFilePiece(_Transfer_File* file);
    // flag: the refusing side was the sending one.
    bool SetCommandFileTransferDenied(const char* text, bool flag);
    // flag: the reading side was the sending one.
    bool GetCommandFileTransferDenied(char** text, bool* flag);

    uint32_t m_nLength = 0;
    uint16_t m_nCommand = 0;
    uint16_t m_nMask = 0;
    uint16_t m_nNumShorts = 0;
    uint16_t m_nNumLongs = 0;
    uint16_t m_nNumLong64s = 0;
    uint16_t m_nNumFloats = 0;
    uint16_t m_nNumDoubles = 0;
    uint16_t m_nNumBuffers = 0;
    // Null, inline storage of this record, or a heap array the record owns.
    uint16_t* m_pShorts = nullptr;
    uint32_t* m_pLongs = nullptr;
    uint64_t* m_pLong64s = nullptr;
    float* m_pFloats = nullptr;
    double* m_pDoubles = nullptr;
    char** m_pBufferData = nullptr;
    uint32_t* m_pBufferSizes = nullptr;

private:
    friend struct ZAN_CmdAccess;

    // A list of a kind is set from one or more runs of items in a row, so an
    // accessor stores its single items and its arrays in one allocation.
    template <class T>
    struct Run
    {
        const T* items;
        uint32_t count;
    };
    // Buffers: with null sizes the entries are NUL-terminated strings.
    struct BufferRun
    {
        const char* const* data;
        const uint32_t* sizes;
        uint32_t count;
    };
    bool setRuns(const Run<uint16_t>* runs, int nRuns);
    bool setRuns(const Run<uint32_t>* runs, int nRuns);
    bool setRuns(const Run<uint64_t>* runs, int nRuns);
    bool setRuns(const Run<float>* runs, int nRuns);
    bool setRuns(const Run<double>* runs, int nRuns);
    bool setBufferRuns(const BufferRun* runs, int nRuns);
    void releaseBuffers();
    void releaseStorage();
    bool inDataArea(const char* p) const;
    bool failed() { m_bSetterFailed = true; return false; }

    bool m_bSetterFailed = false; // cleared by Reset

    // Not cleared on construction: only the first count entries are ever read.
    uint16_t m_aShorts[kInlineShorts];
    uint32_t m_aLongs[kInlineLongs];
    uint64_t m_aLong64s[kInlineLong64s];
    float m_aFloats[kInlineFloats];
    double m_aDoubles[kInlineDoubles];
    char* m_aBufferData[kInlineBuffers];
    uint32_t m_aBufferSizes[kInlineBuffers];
    char m_aData[kDataAreaSize];

public:
    ZAN_Cmd* m_pNext = nullptr;  // the following command of the same packet
    uint32_t m_nMarker = 0x9876; // 0x1234 once a pool has handed the record out
};

// Counts the command records handed out; every new_command allocates and
// every free_command destroys, so the counts expose leaks and peaks.
class ZAN_CmdPool
{
public:
    ZAN_CmdPool(uint32_t maximum, uint32_t step);
    ~ZAN_CmdPool();
    ZAN_CmdPool(const ZAN_CmdPool&) = delete;
    ZAN_CmdPool& operator=(const ZAN_CmdPool&) = delete;

    ZAN_Cmd* new_command();
    // The caller's pointer is left as it was and must not be used again.
    void free_command(ZAN_Cmd*& cmd);

    uint32_t m_nMark;      // in-use count above which the next warning is given
    uint32_t m_nStep;      // growth of the mark at each warning
    uint32_t m_nCount = 0; // records handed out and not yet freed
};
