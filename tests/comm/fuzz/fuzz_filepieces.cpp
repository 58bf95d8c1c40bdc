// Arbitrary commands handed to a transfer that waits for a file: the pieces
// (sizes, places, lengths, compressed bytes) are checked and unpacked into a
// folder of the harness's own, and every file command also goes through the
// lobby role as it arrives from the network.

#include "commandfeed.h"

#include "zan_callbacks.h"
#include "zan_conn.h"
#include "zan_lobbycomm.h"
#include "zan_protocol.h"
#include "zan_transfer_file.h"

#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace {

constexpr uint32_t kTransferId = 7;

class Receiver final : public ZAN_LobbyCallback
{
public:
    char* OnSetFileTransferPath(int) override { return folder(); }

    // A folder beside the run (the build tree in the suite), made once.
    static char* folder()
    {
        static std::string path = [] {
            ::mkdir("fuzz_filepieces-files", 0700);
            char* full = ::realpath("fuzz_filepieces-files", nullptr);
            std::string made = full ? full : "/nonexistent";
            std::free(full);
            return made;
        }();
        return &path[0];
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    fuzz::CommandFeed feed(data, size);
    Receiver window;
    ZAN_LobbyComm role(&window);
    role.m_nMyId = fuzz::kOwnId;
    ZAN_Conn connection;
    FileTransfer transfers(&role);
    transfers.InitializeNewFileTransfer(feed.sender(), "piece.bin", false, 0, kTransferId, nullptr, nullptr,
                                        &connection);
    ZAN_Packet packet;
    while (ZAN_Cmd* command = feed.next(packet)) {
        // Pieces go to the waiting transfer, as the role hands them on.
        if (command->m_nCommand == ZAN_EngineCmd::FilePiece)
            transfers.XFer_ReceiveFile(&packet, command);
        else
            role.HandleCommand(&packet, command, &connection);
    }
    packet.Reset();
    return 0;
}
