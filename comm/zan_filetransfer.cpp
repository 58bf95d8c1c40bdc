// File transfer: the transfer records, piece sizing and compression, saving
// with the sender's modification time, and the engine's file commands.
//
// Names from the other side are joined to a transfer directory only when
// they are plain names; pieces are checked against what has arrived before
// anything is allocated or written; a failed transfer leaves no temporary
// file and never touches an existing file of the same name.

#include "zan_transfer_file.h"

#include "transport.h"
#include "zan_buffer.h"
#include "zan_clock.h"
#include "zan_cmd.h"
#include "zan_comm_api.h"
#include "zan_conn.h"
#include "zan_log.h"
#include "zan_packet.h"
#include "zan_protocol.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace Cmd = ZAN_EngineCmd;
namespace Req = ZAN_Requests;

namespace {

constexpr size_t kFieldSize = 260;
// A piece never carries more than this uncompressed, however well the file
// compresses: each poll compresses at most this much, and a receiver never
// has to hold more.
constexpr uint64_t kMaxRawPiece = uint64_t(1) << 22;
// Rounds of resizing a piece before its size is taken as it is.
constexpr int kSizingRounds = 16;

// deflate shrinks data by at most about 1032:1; a piece claiming more than
// that cannot be honest, and is refused before its buffer is allocated.
uint64_t maxInflated(uint64_t compressed)
{
    return compressed * 1032 + 64;
}

using zan::text;

using zan::copyText;

std::string joinPath(const char* directory, const char* name)
{
    std::string path(text(directory));
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += text(name);
    return path;
}

bool pathExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool isServerId(uint32_t id)
{
    return int32_t(id) < 0;
}

// Grows an owned buffer to at least `size` bytes.
bool growBuffer(uint8_t** buffer, size_t* capacity, size_t size)
{
    if (*buffer && *capacity >= size)
        return true;
    void* grown = std::realloc(*buffer, size ? size : 1);
    if (!grown)
        return false;
    *buffer = static_cast<uint8_t*>(grown);
    *capacity = size;
    return true;
}

bool writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Reads exactly `size` bytes at `offset`; false on a short read.
bool readAll(int fd, uint8_t* data, size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
        offset += n;
    }
    return true;
}

// Packets waiting in the slots: pending packets and buffers in the send
// queues. A send that added to them was handed over even when it answered 0.
int queuedCount(const ZAN_Comm_Api* engine)
{
    int count = 0;
    for (int i = 0; i < engine->m_nNumConnections; ++i) {
        const ZAN_Conn& c = engine->m_pConnections[i];
        count += c.PendingPacketQueueSize();
        for (const ZAN_Buffer* b = c.m_pSendQueue; b; b = b->m_pNext)
            ++count;
    }
    return count;
}

// The character before a temporary name's extension steps through 0-9, A-Z.
void bumpStamp(char* name, size_t at)
{
    char& c = name[at];
    if (c == '9') {
        c = 'A';
    } else if (c == 'Z') {
        c = '0';
        if (at > 0) {
            char& before = name[at - 1];
            before = before == '9' ? 'A' : char(before + 1);
        }
    } else {
        c = char(c + 1);
    }
}

} // namespace

// ================================================================ FileTransfer

FileTransfer::FileTransfer(ZAN_Comm_Api* engine)
    : m_pEngine(engine)
{
}

FileTransfer::~FileTransfer()
{
    for (int i = int(m_nNumFiles) - 1; i >= 0; --i)
        XFer_DeleteFileTransferObject(i);
    std::free(m_pFiles);
    m_pFiles = nullptr;
    if (m_pDeflate) {
        deflateEnd(m_pDeflate);
        delete m_pDeflate;
    }
}

bool FileTransfer::IsPlainFileName(const char* name)
{
    if (!name || !*name)
        return false;
    const size_t length = strnlen(name, kMaxNameLength + 1);
    if (length > kMaxNameLength)
        return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    // A Windows member's separator is refused as well as ours.
    return !std::strchr(name, '/') && !std::strchr(name, '\\');
}

const char* FileTransfer::PlainNameFromCommand(const ZAN_Cmd* command, uint16_t index)
{
    if (!command || command->GetNumBuffers() <= index)
        return nullptr;
    const uint32_t size = command->GetBufferSize(index);
    const char* data = command->GetBufferData(index);
    // Exactly one NUL, at the very end: nothing hides behind it.
    if (!data || size < 2 || data[size - 1] != '\0' || std::memchr(data, '\0', size - 1))
        return nullptr;
    return IsPlainFileName(data) ? data : nullptr;
}

int FileTransfer::indexOf(const _Transfer_File* record) const
{
    for (int i = 0; i < m_nNumFiles; ++i) {
        if (m_pFiles[i] == record)
            return i;
    }
    return -1;
}

void FileTransfer::fail(int index)
{
    _Transfer_File* r = At(index);
    if (!r)
        return;
    m_pEngine->HandleFileTransferError(r);
    // The hook may have started or ended other transfers.
    XFer_DeleteFileTransferObject(indexOf(r));
}

_Transfer_File* FileTransfer::InitializeNewFileTransfer(uint32_t peerId, const char* publicName, bool sending,
                                                        int64_t time, uint32_t transferId, const char* localName,
                                                        const char* description, ZAN_Conn* slot)
{
    if (m_nNumFiles == 0xFFFF) {
        ZAN_Comm_Error("*****ERROR!!! InitializeNewFileTransfer: malloc failure. not sending\n", 0);
        return nullptr;
    }
    auto** grown = static_cast<_Transfer_File**>(std::realloc(m_pFiles, (m_nNumFiles + 1) * sizeof *m_pFiles));
    if (!grown) {
        ZAN_Comm_Error("*****ERROR!!! InitializeNewFileTransfer: malloc failure. not sending\n", 0);
        return nullptr;
    }
    m_pFiles = grown;
    auto* r = new (std::nothrow) _Transfer_File;
    if (!r) {
        ZAN_Comm_Errorf(0, "*****ERROR!!! InitializeNewFileTransfer: malloc fail. not sending file %s\n",
                        text(publicName));
        return nullptr;
    }
    const int index = m_nNumFiles;
    m_pFiles[m_nNumFiles++] = r;

    r->peerId = peerId;
    r->requestId = transferId;
    r->text1 = copyText(localName);
    r->text2 = copyText(description);
    r->direction = sending ? 1 : 0;
    r->modificationTime = time;
    r->flags = 0;
    ZAN__strncpy(r->publicName, text(publicName), sizeof r->publicName);

    if (!publicName || !*publicName) {
        ZAN_Comm_Errorf(0, "*****ERROR!!! InitializeNewFileTransfer: No Public Name. not sending file %s\n",
                        text(publicName));
        fail(index);
        return nullptr;
    }
    const char* local = (sending || !localName || !*localName) ? publicName : localName;
    // Both names are joined to the directory below: a name that could reach
    // outside it is refused as a missing one is.
    if (!IsPlainFileName(publicName) || !IsPlainFileName(local)) {
        ZAN_Comm_Errorf(0, "*****ERROR!!! InitializeNewFileTransfer: Not a plain file name. not sending file %s\n",
                        r->publicName);
        fail(index);
        return nullptr;
    }
    const char* directory = m_pEngine->HandleSetFilePath(sending, transferId);
    const size_t directoryLength = directory ? std::strlen(directory) : 0;
    if (!directory || directoryLength + 2 > sizeof r->directory) {
        ZAN_Comm_Error(
            "*****ERROR!!! InitializeNewFileTransfer: can't request a file - no file path specified\n", 0);
        fail(index);
        return nullptr;
    }
    std::memcpy(r->directory, directory, directoryLength + 1);
    if (directoryLength == 0 || r->directory[directoryLength - 1] != '/')
        std::strcat(r->directory, "/");
    ZAN__strncpy(r->localPath, local, sizeof r->localPath);

    // Without a connection nothing can come or go: refused before anything
    // is opened or created, so an unrequested piece leaves nothing on disk.
    if (!slot) {
        if (sending)
            ZAN_Comm_Errorf(0, "***ERROR!!! Can not find connect to %d, Can not send file %s\n", int(peerId),
                            r->publicName);
        else
            ZAN_Comm_Errorf(0,
                            "***ERROR!!! Can not find connect connection for %d who just sent us a file. Not "
                            "saving\n",
                            int(peerId));
        fail(index);
        return nullptr;
    }
    if (XFer_OpenFile(index) < 0) {
        ZAN_Comm_Errorf(0, "*****ERROR!!! InitializeNewFileTransfer: Unable to Open File. not sending file %s\n",
                        r->publicName);
        fail(index);
        return nullptr;
    }
    r->slot = slot;
    m_pEngine->HandleNewFileTransfer(r);
    ZAN_Comm_Errorf(0, "Starting File Transfer: %s %s: %s (0x%x)\n", r->localPath, sending ? "to" : "from",
                    text(slot->m_pPeerName), peerId);
    return r;
}

int FileTransfer::XFer_OpenFile(int index)
{
    _Transfer_File* r = At(index);
    if (!r)
        return -1;
    if (r->direction) {
        const std::string path = joinPath(r->directory, r->localPath[0] ? r->localPath : r->publicName);
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) {
            const int error = errno;
            ZAN_Comm_Errorf(0, "***ERROR!!! Can not stat file %s\n", path.c_str());
            ZAN_Comm_Errorf(0, "stat: %s\n", std::strerror(error));
            return -1;
        }
        // Only a regular file's size and bytes mean anything to the receiver.
        if (!S_ISREG(st.st_mode) || st.st_size > off_t(0xFFFFFFFFu)) {
            ZAN_Comm_Errorf(0, "***ERROR!!! Can not send %s: not a regular file of at most 4 GB\n", path.c_str());
            return -1;
        }
        if (st.st_size < 1) {
            std::fputs("wrong file size\n", stderr);
            return -1;
        }
        r->size = uint32_t(st.st_size);
        r->done = 0;
        r->position = 0;
        r->pieceLength = std::min<uint64_t>(r->size, kMaxPiece);
        r->modificationTime = int64_t(st.st_mtime);
        r->file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } else {
        char temporary[kFieldSize];
        if (!GetTempFilename(r->localPath, temporary, sizeof temporary, r->directory)) {
            // Writing the real file instead would destroy it if the transfer failed.
            ZAN_Comm_Errorf(0,
                            "***ERROR!!! XFer_OpenFile: can not get a temporary filename to save the file %s. Not "
                            "saving\n",
                            r->localPath);
            return -1;
        }
        if (isServerId(m_pEngine->m_nMyId)) {
            const std::string target = joinPath(r->directory, r->localPath);
            const int fd = ::open(target.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0)
                ::close(fd);
        }
        const std::string path = joinPath(r->directory, temporary);
        // The name was free a moment ago; O_EXCL keeps whatever took it since.
        r->file = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0600);
        if (r->file >= 0)
            ZAN__strncpy(r->tempName, temporary, sizeof r->tempName);
    }
    if ((r->flags & _Transfer_File::kUpToDate) || r->file >= 0)
        return 1;
    ZAN_Comm_Errorf(0, "***ERROR! Opening the receiving file %s\n", r->localPath);
    return -1;
}

char* FileTransfer::GetTempFilename(const char* name, char* out, size_t outSize, const char* directory)
{
    if (!name) {
        ZAN_Comm_Error("***ERROR!!!  GetTempFilename: NULL filename\n", 0);
        return nullptr;
    }
    if (!out || outSize == 0)
        return nullptr;
    const char* dot = std::strrchr(name, '.');
    const std::string base(name, dot ? size_t(dot - name) : std::strlen(name));
    const std::string extension(dot ? dot : "");
    char stamped[kFieldSize];
    if (base.size() + 1 >= sizeof stamped)
        return nullptr;
    std::snprintf(stamped, sizeof stamped, "%s-", base.c_str());
    GenerateNewFileName(stamped, sizeof stamped);
    const size_t stampEnd = std::strlen(stamped);
    if (stampEnd + extension.size() + 1 > outSize || stampEnd == base.size() + 1)
        return nullptr;
    std::memcpy(out, stamped, stampEnd);
    std::memcpy(out + stampEnd, extension.c_str(), extension.size() + 1);
    // Every character the stepping can give, twice over, before giving up.
    for (int tries = 0; pathExists(joinPath(directory, out)); ++tries) {
        if (tries >= 36 * 36)
            return nullptr;
        bumpStamp(out, stampEnd - 1);
    }
    return out;
}

int FileTransfer::SwapFilenames(const char* target, const char* temporary)
{
    if (!target || !temporary) {
        ZAN_Comm_Error("***ERROR!!!  SwapFilenames: invalid NULL filename\n", 0);
        return -1;
    }
    const std::string targetPath(target);
    const size_t cut = targetPath.find_last_of("/\\");
    const std::string directory = cut == std::string::npos ? std::string() : targetPath.substr(0, cut + 1);
    char stamp[64] = "Temp-";
    GenerateNewFileName(stamp, sizeof stamp);
    std::string backup = directory + stamp + ".tmp";
    // Two swaps within a second must not meet in one backup name.
    for (int n = 1; pathExists(backup) && n < 1000; ++n)
        backup = directory + stamp + "-" + std::to_string(n) + ".tmp";

    // Renames on this system do not fail for a while and then succeed (no
    // other program holds the file open against renaming), so there is one
    // attempt each and no waiting on the window's thread.
    struct stat st;
    const bool hadTarget = ::lstat(target, &st) == 0;
    // A folder or link of that name is no older copy of the file.
    if (hadTarget && !S_ISREG(st.st_mode)) {
        ZAN_Comm_Errorf(0, "***ERROR!!!  SwapFilenames: %s is not a file; not replaced\n", target);
        return -1;
    }
    if (hadTarget && std::rename(target, backup.c_str()) != 0) {
        ZAN_Comm_Errorf(0,
                        "SwapFilenames: Can not rename the current file %s to a temporary file %s. Losing the "
                        "current file\n",
                        target, backup.c_str());
        return -1;
    }
    if (!pathExists(temporary) || std::rename(temporary, target) != 0) {
        const int error = errno;
        ZAN_Comm_Errorf(0,
                        "***ERROR!!!  SwapFilenames: Can not rename the second file %s to firstfile %s. Losing the "
                        "current file\n",
                        temporary, target);
        ZAN_Comm_Errorf(0, "rename: %s\n", std::strerror(error));
        // The transfer fails; the file that was there stays.
        if (hadTarget)
            std::rename(backup.c_str(), target);
        return -1;
    }
    if (!hadTarget)
        return 1;
    if (std::rename(backup.c_str(), temporary) != 0) {
        // The new content is in place; the old one stays beside it.
        ZAN_Comm_Errorf(0,
                        "***ERROR!!!  SwapFilenames: Can not rename the temp file %s to second %s. Losing the "
                        "current file\n",
                        backup.c_str(), temporary);
    }
    return 1;
}

void FileTransfer::XFer_SendFiles()
{
    if (fpZAN_PacketLogfile)
        std::fprintf(fpZAN_PacketLogfile, "Sending %d files.\n", int(m_nNumFiles));
    for (int i = 0; i < m_nNumFiles;) {
        _Transfer_File* r = m_pFiles[i];
        // A connection without a working socket (lost, awaiting its
        // reconnection, or refusing writes) takes no pieces: they would pile
        // up in its pending queue, and moving its last-heard date would
        // close it sooner. The reconnection moves the transfer to the new
        // slot.
        if (!r->direction || !r->slot || r->slot->m_pSendQueue || !r->slot->CanWrite()) {
            ++i;
            continue;
        }
        r->ageMark = r->slot->m_nLastHeard;
        r->slot->m_nLastHeard -= 1;
        if (fpZAN_PacketLogfile) {
            std::fprintf(fpZAN_PacketLogfile, "Sending data to: 0x%x ", r->peerId);
            std::fprintf(fpZAN_PacketLogfile, "on slot %d - sent %d of %d bytes - ", int(r->slot->m_nSlot),
                         int(r->done), int(r->size));
        }
        ZAN_Comm_Errorf(9, "XFer_SendFiles: Sending file to player 0x%x, Now at %d of %d.\n", r->peerId,
                        int(r->position), int(r->size));

        const uint32_t doneBefore = r->done;
        const uint32_t positionBefore = r->position;
        const int got = XFer_ReadFileData(i);
        m_pEngine->HandleFileTransferPiece(r);
        if (fpZAN_PacketLogfile)
            std::fprintf(fpZAN_PacketLogfile, "%d bytes read - ", got);
        if (got < 0) {
            fail(i);
            continue;
        }
        ZAN_Packet* packet = m_pEngine->m_pSendPacket;
        if (!m_pEngine->startBatch(packet, ZAN_Requests::FilePiece, r->peerId)
            || !m_pEngine->addToBatch(packet, ZAN_Requests::FilePiece, &ZAN_Cmd::SetCommandReceiveFilePiece,
                                      (const _Transfer_File*)r)) {
            ZAN_Comm_Error("***ERROR!!!  SetCommandReceiveFilePiece error\n", 0);
            if (packet)
                packet->Reset();
            fail(i);
            continue;
        }
        if (fpZAN_PacketLogfile)
            std::fprintf(fpZAN_PacketLogfile, "sending - ");
        const int queuedBefore = queuedCount(m_pEngine);
        const int sent = m_pEngine->sendBatch(packet, ZAN_Requests::FilePiece, true).result;
        // A send that gave its slot up has ended the slot's transfers, this
        // one perhaps among them; the record now at this place goes next.
        if (At(i) != r)
            continue;
        if (sent <= 0 && queuedCount(m_pEngine) <= queuedBefore) {
            // Not handed to any connection: the same piece is read and sent
            // again next turn, so the receiver never misses bytes.
            r->done = doneBefore;
            r->position = positionBefore;
            ++i;
            continue;
        }
        if (fpZAN_PacketLogfile)
            std::fprintf(fpZAN_PacketLogfile, "sent - ");
        if (r->done == r->size || (r->flags & _Transfer_File::kUpToDate)) {
            if (r->flags & _Transfer_File::kUpToDate)
                ZAN_Comm_Errorf(0, "Did not send file %s to player %d because theirs is up to date.\n", r->localPath,
                                int(r->peerId));
            else
                ZAN_Comm_Errorf(0, "Sent file %s to player (0x%x)\n", r->localPath, r->peerId);
            m_pEngine->HandleFileTransferComplete(r);
            XFer_DeleteFileTransferObject(indexOf(r));
            continue;
        }
        r->pieceLength = std::min<uint64_t>(r->size - r->done, kMaxPiece);
        if (fpZAN_PacketLogfile)
            std::fprintf(fpZAN_PacketLogfile, "\n --- File Data Sent -- \n ");
        ++i;
    }
}

int FileTransfer::XFer_ReadFileData(int index)
{
    _Transfer_File* r = At(index);
    if (!r) {
        ZAN_Comm_Error("***ERROR!!! Transfer_File structure not initialized. Call XFer_SendFiles() first\n", 0);
        return -1;
    }
    if (r->flags & _Transfer_File::kUpToDate) {
        r->compressedLength = 0;
        r->pieceLength = 0;
        return 0;
    }
    if (r->position >= r->size || r->done >= r->size)
        return -1;
    if (r->file < 0) {
        ZAN_Comm_Errorf(0, "***ERROR!!! File %s not open. Can not read\n", r->localPath);
        return -1;
    }
    r->buffersReady = 1;
    const uint64_t remaining = uint64_t(r->size) - r->done;
    const uint64_t available = uint64_t(r->size) - r->position;
    // The previous piece's ratio says how much raw data makes a piece of the
    // size aimed at, so a piece is usually compressed once; the first piece
    // of a transfer starts at the packet's size.
    uint64_t length = std::min<uint64_t>(available, kMaxPiece);
    if (r->pieceRatio > 0)
        length = std::clamp<uint64_t>(uint64_t(r->pieceRatio * double(kAimedPiece)), 1,
                                      std::min(available, kMaxRawPiece));
    uint64_t held = 0; // bytes of this piece already read into the raw buffer
    for (int round = 0;; ++round) {
        if (!growBuffer(&r->rawData, &r->rawCapacity, size_t(length + 1))
            // Without a stream zlib answers its most generous bound.
            || !growBuffer(&r->compressedBuffer, &r->compressedCapacity,
                           size_t(deflateBound(Z_NULL, uLong(length + 1)) + 1))) {
            ZAN_Comm_Errorf(0, "***ERROR!!!  Can not malloc/realloc for file data. cant send the file %s\n",
                            r->localPath);
            return -1;
        }
        r->compressedData = r->compressedBuffer;
        // Only what a grown piece adds is read. A short read means the file
        // changed under us: what went before no longer fits with what would
        // follow.
        if (length > held) {
            if (!readAll(r->file, r->rawData + held, size_t(length - held), off_t(r->position + held))) {
                ZAN_Comm_Errorf(0, "***ERROR!!! Can not read %llu bytes of %s at %u\n",
                                (unsigned long long)(length - held), r->localPath, unsigned(r->position + held));
                return -1;
            }
            held = length;
        }
        const uint64_t compressed = compressPiece(r, length);
        if (compressed == 0) {
            ZAN_Comm_Errorf(0, "***ERROR!!! Can not compress a piece of %s\n", r->localPath);
            return -1;
        }
        r->compressedLength = compressed;
        r->pieceLength = length;

        bool accept = false;
        if (compressed < kMinCompressedPiece) {
            uint64_t grown = uint64_t(double(length) / double(compressed) * double(kAimedPiece));
            grown = std::min({grown, remaining, available, kMaxRawPiece});
            // Nothing more to take, or growing has stopped paying.
            accept = length == remaining || grown <= length || round >= kSizingRounds;
            if (!accept)
                length = grown;
        } else if (compressed <= kMaxPiece) {
            accept = true;
        } else {
            // Shorter by the excess, or in proportion when that is shorter
            // still: a very long piece then needs few rounds.
            const uint64_t excess = compressed - kMaxPiece;
            const uint64_t byExcess = length > excess ? length - excess : 1;
            const uint64_t byRatio = uint64_t(double(length) * double(kMaxPiece) / double(compressed));
            uint64_t shorter = std::max<uint64_t>(1, std::min(byExcess, byRatio));
            if (round >= kSizingRounds)
                shorter = std::max<uint64_t>(1, std::min(shorter, length * 7 / 8));
            length = shorter;
        }
        if (accept)
            break;
    }
    r->pieceRatio = double(r->pieceLength) / double(r->compressedLength);
    r->done += uint32_t(r->pieceLength);
    r->position += uint32_t(r->pieceLength);
    return int(r->pieceLength);
}

uint64_t FileTransfer::compressPiece(_Transfer_File* r, uint64_t length)
{
    // One stream serves every piece of every transfer: reset between pieces,
    // each piece is still a whole zlib stream of its own, the same bytes
    // compress() would give, without building and tearing down the
    // compressor's tables each time.
    if (!m_pDeflate) {
        auto* stream = new (std::nothrow) z_stream{};
        if (!stream)
            return 0;
        if (deflateInit(stream, Z_DEFAULT_COMPRESSION) != Z_OK) {
            delete stream;
            return 0;
        }
        m_pDeflate = stream;
    } else if (deflateReset(m_pDeflate) != Z_OK) {
        return 0;
    }
    ++r->compressions;
    z_stream* stream = m_pDeflate;
    stream->next_in = r->rawData;
    stream->next_out = r->compressedBuffer;
    // Pieces are bounded far below 4 GB; the buffer holds deflateBound.
    stream->avail_in = uInt(length);
    stream->avail_out = uInt(std::min<size_t>(r->compressedCapacity, UINT32_MAX));
    if (deflate(stream, Z_FINISH) != Z_STREAM_END)
        return 0;
    return stream->total_out;
}

int FileTransfer::XFer_ReceiveFile(ZAN_Packet* packet, ZAN_Cmd* command)
{
    if (!packet || !command || command->GetNumBuffers() < 1 || !command->GetBufferData(0))
        return 0;
    // A name that is no plain name counts as none.
    const char* name = PlainNameFromCommand(command, 0);
    if (!name)
        return 0;
    const uint32_t sender = packet->m_nSenderId;
    int index = -1;
    for (int i = 0; i < m_nNumFiles; ++i) {
        const _Transfer_File* r = m_pFiles[i];
        if (!r->publicName[0])
            break;
        if (!r->direction && r->peerId == sender && std::strcmp(r->publicName, name) == 0) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        // Only files asked for are received: without a connection the new
        // record is refused, and the sender hears so.
        InitializeNewFileTransfer(sender, name, false, 0, 0, nullptr, nullptr, nullptr);
        return -1;
    }
    _Transfer_File* r = m_pFiles[index];
    _Transfer_File piece;
    if (!command->GetCommandReceiveFilePiece(&piece)) {
        ZAN_Comm_Errorf(0, "***ERROR!!!  GetCommandReceiveFilePiece from %d(%x) failed\n", int(sender), sender);
        fail(index);
        return -1;
    }
    if (!(piece.flags & _Transfer_File::kUpToDate)) {
        // Every check comes before the piece's buffer is allocated.
        const char* why = nullptr;
        if (piece.size == 0)
            why = "an empty file";
        else if (r->sizeKnown && piece.size != r->size)
            why = "a file size that changed";
        else if (piece.pieceLength == 0 || piece.pieceLength > uint64_t(piece.size) - r->done)
            why = "a length beyond what remains of the file";
        else if (uint64_t(piece.position) != uint64_t(r->done) + piece.pieceLength)
            why = "a place that does not follow the bytes received";
        else if (piece.pieceLength > maxInflated(piece.compressedLength))
            why = "a length its compressed bytes cannot hold";
        if (why) {
            ZAN_Comm_Errorf(0, "***ERROR!!! Refused a piece of file %s from 0x%x: %s\n", r->publicName, sender, why);
            fail(index);
            return -1;
        }
    }
    r->compressedData = piece.compressedData;
    r->compressedLength = piece.compressedLength;
    r->modificationTime = piece.modificationTime;
    r->size = piece.size;
    r->position = piece.position;
    r->pieceLength = piece.pieceLength;
    r->flags = piece.flags;
    r->sizeKnown = 1;
    r->done += uint32_t(r->pieceLength);
    r->buffersReady = 0;
    r->direction = 0;
    r->peerId = sender;
    return XFer_SaveFile(index) < 0 ? -1 : 1;
}

int FileTransfer::XFer_SaveFile(int index)
{
    _Transfer_File* r = At(index);
    if (!r)
        return -1;
    if (r->file < 0 && !(r->flags & _Transfer_File::kUpToDate)) {
        ZAN_Comm_Errorf(0, "***ERROR!!!  Can not open file %s. Does the file exist? Do you have permissions??\n",
                        r->publicName);
        ZAN_Comm_Errorf(0, "file open: %s\n", std::strerror(EBADF));
        fail(index);
        return -1;
    }
    if (r->flags & _Transfer_File::kUpToDate) {
        // "Up to date" speaks of the copy we have: without one, nothing came
        // and the transfer did not succeed.
        struct stat copy;
        if (::stat(joinPath(r->directory, r->localPath).c_str(), &copy) != 0) {
            ZAN_Comm_Errorf(0, "***ERROR!!! File %s from 0x%x said to be up to date, but there is no copy here\n",
                            r->publicName, r->peerId);
            fail(index);
            return -1;
        }
        m_pEngine->HandleFileTransferComplete(r);
        XFer_DeleteFileTransferObject(indexOf(r));
        return 1;
    }
    if (!growBuffer(&r->rawData, &r->rawCapacity, size_t(r->pieceLength))) {
        ZAN_Comm_Errorf(0, "***ERROR!!!  Can not malloc/realloc for file data. cant send the file %s\n",
                        r->localPath);
        fail(index);
        return -1;
    }
    uLongf unpacked = uLongf(r->pieceLength);
    const int z = uncompress(r->rawData, &unpacked, r->compressedData, uLong(r->compressedLength));
    // The piece's bytes live in the command, which goes with its packet.
    r->compressedData = nullptr;
    if (z != Z_OK || unpacked != r->pieceLength) {
        ZAN_Comm_Errorf(0, "***ERROR!!! A piece of file %s from 0x%x does not unpack to its %llu bytes\n",
                        r->publicName, r->peerId, (unsigned long long)r->pieceLength);
        fail(index);
        return -1;
    }
    if (::lseek(r->file, 0, SEEK_END) < 0 || !writeAll(r->file, r->rawData, size_t(r->pieceLength))) {
        ZAN_Comm_Errorf(0, "***ERROR!!! Can not write a piece of file %s: %s\n", r->localPath, std::strerror(errno));
        fail(index);
        return -1;
    }
    m_pEngine->HandleFileTransferPiece(r);
    index = indexOf(r);
    if (index < 0)
        return 1;
    if (r->position != r->size)
        return 1;
    if (r->done != r->size) {
        ZAN_Comm_Errorf(0, "***ERROR!!! File %s ended after %u of %u bytes\n", r->publicName, r->done, r->size);
        fail(index);
        return -1;
    }
    if (::close(r->file) != 0)
        ZAN_Comm_Error("***ERROR!!!  Error closing file in XFer_SaveFile\n", 0);
    r->file = -1;
    const std::string target = joinPath(r->directory, r->localPath);
    const std::string temporary = joinPath(r->directory, r->tempName);
    if (SwapFilenames(target.c_str(), temporary.c_str()) < 0) {
        fail(index);
        return -1;
    }
    struct utimbuf times;
    times.actime = time_t(r->modificationTime);
    times.modtime = time_t(r->modificationTime);
    ::utime(target.c_str(), &times);
    ZAN_Comm_Errorf(0, "Received file %s and saved it\n", r->publicName);
    m_pEngine->HandleFileTransferComplete(r);
    XFer_DeleteFileTransferObject(indexOf(r));
    return 1;
}

void FileTransfer::XFer_DeleteFileTransferObject(int index)
{
    _Transfer_File* r = At(index);
    if (!r)
        return;
    m_pEngine->HandleFileTransferDeleteObject(r);
    index = indexOf(r);
    if (index < 0)
        return;
    if (r->file >= 0 && ::close(r->file) != 0)
        ZAN_Comm_Error("***ERROR!!!  Error closing file in XFer_DeleteFileTransferObject\n", 0);
    r->file = -1;
    std::free(r->rawData);
    std::free(r->compressedBuffer);
    std::free(r->text1);
    std::free(r->text2);
    // Receiving: the partial file, or after a swap the former version.
    if (!r->direction && r->tempName[0])
        ::unlink(joinPath(r->directory, r->tempName).c_str());
    delete r;

    --m_nNumFiles;
    m_pFiles[index] = m_pFiles[m_nNumFiles];
    if (m_nNumFiles == 0) {
        std::free(m_pFiles);
        m_pFiles = nullptr;
        return;
    }
    // A shrink that fails leaves the larger array, which still holds all.
    if (auto** shrunk = static_cast<_Transfer_File**>(std::realloc(m_pFiles, m_nNumFiles * sizeof *m_pFiles)))
        m_pFiles = shrunk;
    else
        ZAN_Comm_Error("***ERROR!!!  Can not malloc/realloc for files. cant send any file\n", 0);
}

void FileTransfer::XFer_CheckFileTransferDisconnects(uint32_t peerId, ZAN_Conn* slot)
{
    for (int i = 0; i < m_nNumFiles; ++i) {
        const _Transfer_File* r = m_pFiles[i];
        if (r->peerId == peerId && (!slot || r->slot == slot)) {
            fail(i);
            return;
        }
    }
}

void FileTransfer::XFer_FileTransferDenied(uint32_t peerId, const char* publicName, bool sending)
{
    for (int i = 0; i < m_nNumFiles;) {
        const _Transfer_File* r = m_pFiles[i];
        if (!r->publicName[0])
            break;
        if (bool(r->direction) == sending && r->peerId == peerId && std::strcmp(r->publicName, text(publicName)) == 0)
            fail(i);
        else
            ++i;
    }
}

void FileTransfer::XFer_NowReconnected(ZAN_Conn* newSlot, ZAN_Conn* oldSlot)
{
    for (int i = 0; i < m_nNumFiles; ++i) {
        if (m_pFiles[i]->slot == oldSlot)
            m_pFiles[i]->slot = newSlot;
    }
}

// ================================================================ the engine's side

namespace {

// Where an address `to` of the request operations goes: destination and
// address type.
struct Where
{
    uint32_t destination;
    uint8_t type;
};

Where addressFor(const ZAN_Comm_Api* engine, uint32_t to, uint32_t transferId)
{
    if (to == ZAN_Comm_Api::kToUpstreamServer)
        return {engine->m_nUpstreamServerId, ZAN_Address::One};
    if (to == ZAN_Comm_Api::kToTransferTable)
        return {transferId, ZAN_Address::Table};
    return {to, ZAN_Address::One};
}

} // namespace

_Transfer_File* ZAN_Comm_Api::StartSendingFile(uint32_t peerId, uint32_t transferId, const char* name,
                                               const char* localName, const char* description, ZAN_Conn* slot)
{
    if (!m_pFileTransfer) {
        ZAN_Comm_Error("***Error!!! StartSendingFile: File Transfer Capability not initialized.\n", 0);
        return nullptr;
    }
    if (!name || !*name) {
        ZAN_Comm_Error("***Error!!! StartSendingFile: can't send a file without its name\n", 0);
        return nullptr;
    }
    return m_pFileTransfer->InitializeNewFileTransfer(peerId, name, true, 0, transferId, localName, description,
                                                      slot);
}

_Transfer_File* ZAN_Comm_Api::RequestFile(uint32_t peerId, const char* name, const char* localName,
                                          uint32_t transferId, const char* description, uint32_t value,
                                          ZAN_Conn* slot)
{
    if (!m_pFileTransfer) {
        ZAN_Comm_Error("***Error!!! RequestFile: File Transfer Capability not initialized.\n", 0);
        return nullptr;
    }
    const bool hasLocal = localName && *localName;
    // Checked before the existing copy is looked at on disk.
    if (!FileTransfer::IsPlainFileName(name) || (hasLocal && !FileTransfer::IsPlainFileName(localName))) {
        ZAN_Comm_Error("***Error!!! RequestFile: can't request a file without its name\n", 0);
        return nullptr;
    }
    if (!slot)
        slot = FindConn(peerId);
    const char* directory = HandleSetFilePath(false, transferId);
    if (!directory) {
        ZAN_Comm_Error("***Error!!! RequestFile: can't request a file - no file path specified\n", 0);
        return nullptr;
    }
    const std::string held(directory, strnlen(directory, kFieldSize));
    const std::string full = joinPath(held.c_str(), hasLocal ? localName : name).substr(0, kFieldSize);
    struct stat st;
    const int64_t time = ::stat(full.c_str(), &st) == 0 ? int64_t(st.st_mtime) : 0;

    const ZAN_Request& row = hasLocal ? Req::RequestFileNamed : Req::SendFileData;
    if (!startBatch(m_pWorkPacket, row, peerId))
        return nullptr;
    const bool built = hasLocal ? addToBatch(m_pWorkPacket, row, &ZAN_Cmd::SetCommand_3S3L, name, localName,
                                             description, transferId, m_nMyId, value)
                                : addToBatch(m_pWorkPacket, row, &ZAN_Cmd::SetCommand_SX, name, uint64_t(time));
    if (!built) {
        ZAN_Comm_Error(hasLocal ? "***Error!!! RequestFile : SetCommandSendFileToMe failed\n"
                                : "***Error!!! RequestFile : SetCommandSendFile failed\n",
                       0);
        m_pWorkPacket->Reset();
        return nullptr;
    }
    const int queuedBefore = queuedCount(this);
    if (sendBatch(m_pWorkPacket, row, true).result <= 0 && queuedCount(this) <= queuedBefore) {
        ZAN_Comm_Errorf(0, "***Error!!! RequestFile:Can not send the packet to request the file %s from %d", name,
                        int(peerId));
        return nullptr;
    }
    return m_pFileTransfer->InitializeNewFileTransfer(peerId, name, false, 0, transferId, localName, description,
                                                      slot);
}

void ZAN_Comm_Api::Snd_RequestFileFrom(uint32_t transferId, uint32_t to, const char* name, uint32_t value)
{
    if (!HandleSetFilePath(false, transferId)) {
        Snd_TransferResponse(transferId, to, ZAN_TransferCode::NoDirectory, 1, name);
        return;
    }
    // Only the upstream server has a name of its own here: any other `to`
    // is the addressee.
    const uint32_t destination = to == kToUpstreamServer ? m_nUpstreamServerId : to;
    sendRow(m_pWorkPacket, Req::RequestFileFrom, destination, ZAN_Address::One, nullptr, &ZAN_Cmd::SetCommand_S3L,
            name, transferId, m_nMyId, value);
}

void ZAN_Comm_Api::Snd_AskToSendFileTo(uint32_t transferId, uint32_t to, const char* name, const char* description,
                                       int64_t time, uint32_t value)
{
    if (!HandleSetFilePath(false, transferId)) {
        Snd_TransferResponse(transferId, to, ZAN_TransferCode::NoDirectory, 0, name);
        return;
    }
    if (to == m_nMyId)
        return;
    const Where where = addressFor(this, to, transferId);
    sendRow(m_pWorkPacket, Req::OfferFile, where.destination, where.type, nullptr, &ZAN_Cmd::SetCommand_2S3LX, name,
            description, transferId, m_nMyId, value, uint64_t(time));
}

void ZAN_Comm_Api::Snd_TransferResponse(uint32_t transferId, uint32_t to, uint32_t code, uint32_t flag,
                                        const char* name)
{
    if (to == 0)
        return;
    const Where where = addressFor(this, to, transferId);
    sendRow(m_pWorkPacket, Req::TransferResponse, where.destination, where.type, nullptr, &ZAN_Cmd::SetCommand_S3L,
            name, transferId, code, flag);
}

int ZAN_Comm_Api::HandleFileTransferError(_Transfer_File* transfer)
{
    if (!transfer)
        return 1;
    if (transfer->file >= 0) {
        ::close(transfer->file);
        transfer->file = -1;
    }
    if (!startBatch(m_pWorkPacket, Req::FileRefused, transfer->peerId))
        return 1;
    if (!addToBatch(m_pWorkPacket, Req::FileRefused, &ZAN_Cmd::SetCommandFileTransferDenied,
                    (const char*)transfer->publicName, transfer->direction != 0)) {
        ZAN_Comm_Errorf(0, "***Error!!! set_command_file_transfer to %x FAILED\n", transfer->peerId);
        m_pWorkPacket->Reset();
        return 1;
    }
    if (sendBatch(m_pWorkPacket, Req::FileRefused, true).result >= 1)
        ZAN_Comm_Errorf(0, "***Error!!! sent file_transfer_error command to 0x%x\n", transfer->peerId);
    else
        ZAN_Comm_Errorf(0, "***Error!!! sending of file_transfer_error command to 0x%x FAILED\n", transfer->peerId);
    return 1;
}

int ZAN_Comm_Api::HandleFileTransferComplete(_Transfer_File* transfer)
{
    if (transfer && transfer->file > 0) {
        ::close(transfer->file);
        transfer->file = -1;
    }
    return 1;
}

bool ZAN_Comm_Api::handleFileCommand(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection)
{
    const uint16_t number = command->m_nCommand;
    if (number != Cmd::SendFileData && number != Cmd::FilePiece && number != Cmd::RequestFile
        && number != Cmd::OfferFile && number != Cmd::RequestFileNamed)
        return false;
    const uint32_t sender = packet->m_nSenderId;
    // Only what another member sends this engine.
    if (sender == m_nMyId || (isServerId(m_nMyId) && packet->m_nDestination != m_nMyId))
        return true;
    const char* peerName = text(connection ? connection->m_pPeerName : nullptr);
    // A request naming something other than a plain file name is refused as
    // a failed transfer is (command 7), so the other member does not wait
    // for a file that never comes. `sending`: we were asked to send.
    const auto refuseName = [&](uint32_t to, const char* name, bool sending) {
        ZAN_Comm_Errorf(0, "***Error!!! File request from 0x%x names no plain file (%s) - refused\n", to, text(name));
        sendRow(m_pWorkPacket, Req::FileRefused, to, ZAN_Address::One, nullptr,
                &ZAN_Cmd::SetCommandFileTransferDenied, name ? name : "", sending);
    };

    switch (number) {
    case Cmd::RequestFile: { // request a file from us
        char* name = nullptr;
        uint32_t transferId = 0, requester = 0, value = 0;
        if (!command->GetCommand_S3L(Cmd::RequestFile, &name, &transferId, &requester, &value))
            break;
        const char* plain = FileTransfer::PlainNameFromCommand(command, 0);
        if (!plain) {
            refuseName(requester, name, true);
            break;
        }
        const char* directory = HandleSetFilePath(true, transferId);
        if (!directory)
            break;
        const std::string path = joinPath(directory, plain);
        struct stat st;
        if (::stat(path.c_str(), &st) != 0)
            break;
        char* description = HandleGetFileDescription(transferId, path.c_str());
        Snd_AskToSendFileTo(transferId, requester, plain, description, int64_t(st.st_mtime), value);
        if (description)
            HandleFreeMemory(transferId, description);
        break;
    }
    case Cmd::OfferFile: { // an offer
        char *name = nullptr, *description = nullptr;
        uint32_t transferId = 0, offering = 0, value = 0;
        uint64_t time = 0;
        if (!command->GetCommand_2S3LX(Cmd::OfferFile, &name, &description, &transferId, &offering, &value, &time))
            break;
        const char* plain = FileTransfer::PlainNameFromCommand(command, 0);
        if (!plain) {
            ZAN_Comm_Error("***Error!!! RequestFile: can't request a file without its name\n", 0);
            refuseName(offering, name, false);
            break;
        }
        char* localName = HandleGetLocalFilename(transferId, plain, description, (long long)time);
        if (!localName) {
            Snd_TransferResponse(transferId, offering, ZAN_TransferCode::Declined, 1, plain);
            break;
        }
        RequestFile(offering, plain, localName, transferId, description, value, connection);
        HandleFreeMemory(transferId, localName);
        break;
    }
    case Cmd::SendFileData: { // send me this file
        char* name = nullptr;
        uint64_t time = 0;
        if (!command->GetCommand_SX(Cmd::SendFileData, &name, &time)) {
            ZAN_Comm_Errorf(0, "*** Error: Received request to send file data from %d\n", int(sender));
            break;
        }
        ZAN_Comm_Errorf(0, "Info: Request to send file %s to %s (0x%x)\n", text(name), peerName, sender);
        const char* plain = FileTransfer::PlainNameFromCommand(command, 0);
        if (!plain) {
            refuseName(sender, name, true);
            break;
        }
        StartSendingFile(sender, 0, plain, nullptr, nullptr, connection);
        break;
    }
    case Cmd::RequestFileNamed: { // send this file to me
        char *name = nullptr, *localName = nullptr, *description = nullptr;
        uint32_t transferId = 0, requester = 0, value = 0;
        if (!command->GetCommand_3S3L(Cmd::RequestFileNamed, &name, &localName, &description, &transferId, &requester, &value)) {
            ZAN_Comm_Errorf(0, "*** Error: Received request to send file data to me from %d\n", int(sender));
            break;
        }
        ZAN_Comm_Errorf(0, "Info: Request to send file %s to %s (0x%x)\n", text(name), peerName, sender);
        const char* plain = FileTransfer::PlainNameFromCommand(command, 0);
        // The requester's local name is refused like its public name.
        const bool localOk = !localName || !*localName || FileTransfer::PlainNameFromCommand(command, 1);
        if (!plain || !localOk) {
            refuseName(requester, name, true);
            break;
        }
        StartSendingFile(requester, transferId, plain, localName, description, connection);
        break;
    }
    case Cmd::FilePiece: { // a piece
        ZAN_Comm_Errorf(9, "Received file data from %d\n", int(sender));
        if (!m_pFileTransfer)
            break;
        if (m_pFileTransfer->XFer_ReceiveFile(packet, command) == 0) {
            ZAN_Comm_Errorf(0, "**Error!! Invalid filename in received file data from %d(%x)\n", int(sender), sender);
            break;
        }
        sendRow(m_pWorkPacket, Req::FilePieceReceived, sender, ZAN_Address::One, nullptr,
                &ZAN_Cmd::SetSimpleCommand);
        break;
    }
    default:
        break;
    }
    return true;
}
