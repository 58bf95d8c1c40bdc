#pragma once

// File transfer between two members over the packet protocol: the record of
// one transfer and the object every engine owns that runs them all. A file
// goes in zlib-compressed pieces, one per poll while the connection's send
// queue is empty; the receiver writes a temporary file and swaps it with the
// real one once every byte has arrived.

#include <cstddef>
#include <cstdint>

class ZAN_Cmd;
class ZAN_Comm_Api;
class ZAN_Conn;
class ZAN_Packet;
class ZAN_TransferFileDlgCallback;
struct z_stream_s;

// One transfer, created zeroed.
struct _Transfer_File
{
    uint8_t direction = 0;             // 1 when this side sends the file
    int64_t ageMark = 0;               // the slot's last-heard date before the last piece went
    int file = -1;                     // open descriptor, or -1
    char publicName[260] = {};         // the file's name as both sides call it
    char localPath[260] = {};          // the name this side keeps it under
    char directory[260] = {};          // from HandleSetFilePath, ending in '/'
    char tempName[260] = {};           // receiving: the temporary file being written
    char* text1 = nullptr;             // owned copy of the local name argument
    char* text2 = nullptr;             // owned copy of the description
    uint8_t* compressedData = nullptr; // the current piece compressed (receiving: inside the command)
    uint8_t* rawData = nullptr;        // owned: the current piece uncompressed
    uint8_t buffersReady = 0;          // a piece has been read for sending
    uint32_t position = 0;             // sending: next offset; receiving: as reported by the sender
    uint32_t size = 0;                 // file size in bytes
    int64_t modificationTime = 0;
    uint32_t done = 0;        // bytes sent or received so far
    uint64_t pieceLength = 0; // uncompressed length of the current piece
    uint64_t compressedLength = 0;
    uint32_t peerId = 0;
    uint32_t requestId = 0; // the transfer id: selects the directory and the hooks
    ZAN_Conn* slot = nullptr;
    uint8_t flags = 0; // kUpToDate: the receiver's copy is current, nothing is sent or written
    ZAN_TransferFileDlgCallback* dialog = nullptr; // a window's dialog for this transfer, not owned

    // Bookkeeping of our own.
    uint8_t* compressedBuffer = nullptr; // owned: what compressedData points at when sending
    size_t compressedCapacity = 0;
    size_t rawCapacity = 0;
    uint8_t sizeKnown = 0; // receiving: a first piece has stated the size
    double pieceRatio = 0;  // sending: raw bytes per compressed byte of the last piece, 0 before the first
    uint32_t compressions = 0; // sending: pieces compressed so far, counting every resizing round

    static constexpr uint8_t kUpToDate = 0x02;
};

class FileTransfer
{
public:
    // Bounds of a piece's compressed size: pieces aim for the upper part of
    // the range so that each fits one packet and few are needed.
    static constexpr uint64_t kMinCompressedPiece = 28672;
    static constexpr uint64_t kMaxPiece = 32568;
    // What a piece's size is chosen for from the previous piece's ratio: the
    // middle of the range, so that the next piece, compressing a little
    // better or worse, still falls inside it.
    static constexpr uint64_t kAimedPiece = (kMinCompressedPiece + kMaxPiece) / 2;
    // Longest file name taken from the other side: room is left for the
    // temporary name's stamp within a 260-byte field.
    static constexpr size_t kMaxNameLength = 200;

    explicit FileTransfer(ZAN_Comm_Api* engine);
    FileTransfer(const FileTransfer&) = delete;
    FileTransfer& operator=(const FileTransfer&) = delete;
    // Deletes every record, the last first.
    ~FileTransfer();

    // A name that may be joined to a transfer directory: not empty, at most
    // kMaxNameLength bytes, no '/' or '\\', not "." or "..".
    static bool IsPlainFileName(const char* name);
    // The name in buffer `index` of a received command when it is a plain
    // name terminated exactly at the buffer's end; null otherwise.
    static const char* PlainNameFromCommand(const ZAN_Cmd* command, uint16_t index);

    _Transfer_File* InitializeNewFileTransfer(uint32_t peerId, const char* publicName, bool sending,
                                              int64_t time, uint32_t transferId, const char* localName,
                                              const char* description, ZAN_Conn* slot);
    // One turn of sending: at most one piece per transfer.
    void XFer_SendFiles();
    // Bytes read for the next piece, or -1.
    int XFer_ReadFileData(int index);
    // 1 taken, 0 no name in the piece, -1 refused.
    int XFer_ReceiveFile(ZAN_Packet* packet, ZAN_Cmd* command);
    int XFer_SaveFile(int index);
    int XFer_OpenFile(int index);
    // A name for `name`'s temporary file that does not exist in `directory`
    // (written to out, without the directory), or null.
    static char* GetTempFilename(const char* name, char* out, size_t outSize, const char* directory);
    // The temporary file takes the target's name; the former target is left
    // under the temporary name. 1, or -1 with the target as it was.
    int SwapFilenames(const char* target, const char* temporary);
    void XFer_DeleteFileTransferObject(int index);
    // A null slot matches any slot.
    void XFer_CheckFileTransferDisconnects(uint32_t peerId, ZAN_Conn* slot);
    void XFer_FileTransferDenied(uint32_t peerId, const char* publicName, bool sending);
    void XFer_NowReconnected(ZAN_Conn* newSlot, ZAN_Conn* oldSlot);

    int Count() const { return m_nNumFiles; }
    _Transfer_File* At(int index) const { return index >= 0 && index < m_nNumFiles ? m_pFiles[index] : nullptr; }

private:
    // The error hook, then the record goes.
    void fail(int index);
    int indexOf(const _Transfer_File* record) const;
    // Compresses the first `length` raw bytes of the record's piece into its
    // compressed buffer as one whole zlib stream; the compressed length, or
    // 0 when zlib fails.
    uint64_t compressPiece(_Transfer_File* record, uint64_t length);

    uint16_t m_nNumFiles = 0;
    _Transfer_File** m_pFiles = nullptr;
    ZAN_Comm_Api* m_pEngine = nullptr;
    z_stream_s* m_pDeflate = nullptr; // owned; made at the first piece, reset for each
};
