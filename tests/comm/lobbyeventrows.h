/*
 * Fills the current QtTest data table with one row per lobby event or variant of it, so it has to
 * be called from a test's data function. The columns are declared first, then a small helper
 * streams the rows in the same order. A row pairs the items of one command with the exact window
 * calls, in order, that it must lead to; an empty list means the window must see nothing. Many
 * rows choose values that show how a field is narrowed, signed or filled in from the packet.
 */
#pragma once

// Every event row of the lobby server as a QtTest data table, shared by the
// test that hands each event to the role directly and the one in which the
// scripted peer sends it over real TCP: the command (number, signature
// letters, items in letter order as JSON: texts as strings or null, byte
// buffers as {"b": hex}, arrays as arrays), the sender, and the callback
// operations the lobby window must see, written as LobbyRecorder writes
// them.
//
// Own id 4660; packet date 1765400000; current date 1765500000; the room has
// 20 tables of 2 seats; the chat length event comes addressed to its table.

#include <QString>
#include <QStringList>
#include <QtTest>

inline void addLobbyEventRows()
{
    const uint kServer = 0x90000000;
    const uint kOther = 777;
    // Columns have to exist before the first row, and their order and types must match what the
    // row helper streams: int, two QStrings, uint, QStringList.
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("sig");
    // A digit repeats the letter after it, and A makes an array of it: "LALW" with [9, [99, 100],
    // 12] is one long, an array of longs and a word.
    QTest::addColumn<QString>("items");
    QTest::addColumn<uint>("sender");
    QTest::addColumn<QStringList>("calls");

    auto row = [](const char* tag, int number, const char* sig, const char* items, uint sender,
                  QStringList calls) {
        QTest::newRow(tag) << number << QString(sig) << QString(items) << sender << calls;
    };
    // Packet date 1765400000, current date 1765500000, own id 4660.
    row("0x11 user left", 0x11, "SL", R"(["bob", 99])", kServer, {R"(UserExit(99, "bob", 1765400000))"});
    // The command brings no date of its own; the one expected here is the current date, where the
    // user left row above expects the packet's.
    row("0x19 user reconnected", 0x19, "L", "[99]", kServer,
        {"Rcv_UserReconnected(99, 1765500000)", "RemoveConnectingDialog()"});
    // The numbers choose the title: 5 and 60 give the warning, while two zeros in the next row
    // give "Ungagged".
    row("0x103 gag notice", 0x103, "SXL", R"(["hush", 5, 60])", kServer,
        {R"(Msg_ShowMessageBox("hush", "Gag Warning"))"});
    row("0x103 ungagged", 0x103, "SXL", R"(["x", 0, 0])", kServer, {R"(Msg_ShowMessageBox("x", "Ungagged"))"});
    // Without a text no box may appear, even though the last number is 60.
    row("0x103 without text", 0x103, "SXL", R"([null, 0, 60])", kServer, {});
    row("0x10B menu line", 0x10B, "S", R"(["Rules"])", kServer, {R"(NewMenuItem("Rules"))"});
    row("0x11B menu line", 0x11B, "S", R"(["Help"])", kServer, {R"(NewMenu2Item("Help"))"});
    row("0x113 random numbers", 0x113, "3LAL", "[1, 2, 3, [7, 8, 9]]", kServer,
        {"Rcv_HereAreRandomNumbers(1, 2, 3, [7, 8, 9], 3)"});
    row("0x115 directory entry", 0x115, "3S2LX", R"(["dir", "a.txt", "desc", 5, 6, 1234])", kServer,
        {R"(OnGetDirectory(5, "dir", 6, "a.txt", "desc", 1234))"});
    // The sender, 777, becomes the second argument, and the one file name in the command fills
    // both name arguments.
    row("0x11A transfer result", 0x11A, "S3L", R"(["f.txt", 8, 2, 1])", kOther,
        {R"(OnFileXferComplete(8, 777, 2, 1, "f.txt", "f.txt", null, 0))"});
    // 65537 is 0x10001; the window must see 1, not the whole long.
    row("0x11D table gag", 0x11D, "2L", "[12, 65537]", kServer, {"Rcv_TableGag(12, 1)"});
    row("0x204 player level, another member", 0x204, "S2L3W", R"(["bob", 99, 15, 3, 4, 5])", kServer,
        {R"(Rcv_SetPlayerLevel("bob", 99, 15, 3, 4, 5))"});
    // Level 8 lacks bit 0x1 and the id is our own, so the window is told to close before it gets
    // the new level. For another member only the level call is expected.
    row("0x204 player level, own without 0x1", 0x204, "S2L3W", R"(["me", 4660, 8, 3, 4, 5])", kServer,
        {"Msg_NormalCloseWindow()", R"(Rcv_SetPlayerLevel("me", 4660, 8, 3, 4, 5))"});
    // The buffer's length, 3, is passed along with it, and the last word is signed: 65532 arrives
    // as -4. The date at the end is the packet's.
    row("0x403 user entered", 0x403, "BS3L4W", R"([{"b": "0102ff"}, "bob", 99, 15, 42, 3, 4, 16, 65532])",
        kServer, {R"(UserEnter(99, "bob", b'0102ff', 3, 15, 3, 4, 16, -4, 42, 0, 1765400000))"});
    // Chat carries its own date, 1765000000, and that one must reach the window rather than the
    // packet's.
    row("0x410 room chat", 0x410, "2SX2LW", R"(["bob", "hi all", 1765000000, 99, 7, 3])", kServer,
        {R"(Rcv_AddNewChat(99, "bob", "hi all", 7, 3, 1765000000))"});
    row("0x410 room chat without text", 0x410, "2SX2LW", R"(["bob", null, 1765000000, 99, 7, 3])", kServer, {});
    row("0x411 table chat", 0x411, "2SX2L2W", R"(["bob", "gg", 1765000000, 99, 7, 3, 12])", kServer,
        {R"(Rcv_Add_New_Table_Chat(12, 99, "bob", "gg", 7, 3, 1765000000))"});
    row("0x411 table chat without text", 0x411, "2SX2L2W", R"(["bob", null, 1765000000, 99, 7, 3, 12])",
        kServer, {});
    // The label ends in a parenthesis right before a quote, which would close a plain raw string,
    // hence the ~ in the delimiters.
    row("0x413 user sound", 0x413, "2SX2L2W", R"~(["bob", "<Bird> (Alt+4)", 1765000000, 99, 52, 3, 12])~",
        kServer, {R"~(Rcv_Add_New_Table_Sound(12, 99, "bob", "<Bird> (Alt+4)", 52, 3, 1765000000))~"});
    row("0x413 user sound without label", 0x413, "2SX2L2W", R"(["bob", null, 1765000000, 99, 52, 3, 12])",
        kServer, {});
    // Neither the 2 nor the date is among the items; the date is the current one.
    row("0x414 chat length from another", 0x414, "3L", "[12, 99, 40]", kServer,
        {"Rcv_ChatLen(12, 2, 99, 40, 1765500000)"});
    // Our own chat length coming back is dropped.
    row("0x414 chat length, own", 0x414, "3L", "[12, 4660, 40]", kServer, {});
    // 65548 is 0x1000C: only the low word, 12, is the table.
    row("0x416 player moved", 0x416, "5L", "[65548, 2, 3, 4, 5]", kServer,
        {"Rcv_PlayerMovedAtTable(12, 2, 3, 4, 5)"});
    row("0x425 sit", 0x425, "L2W", "[99, 12, 2]", kServer, {"Rcv_SitAtTable(99, 12, 2)"});
    row("0x425 sit to watch", 0x425, "L2W", "[99, 12, 65535]", kServer, {"Rcv_SitAtTable(99, 12, 65535)"});
    // The seat is the field's low byte, signed: the field goes on as it
    // came, whatever its high byte holds.
    row("0x425 watch in the low byte", 0x425, "L2W", "[99, 12, 254]", kServer, {"Rcv_SitAtTable(99, 12, 254)"});
    // Our own id takes the same path as another member's: 254 is -2 as a signed byte, yet it is
    // passed on as 254.
    row("0x425 own watch in the low byte", 0x425, "L2W", "[4660, 12, 254]", kServer,
        {"Rcv_SitAtTable(4660, 12, 254)"});
    // 258 is 0x102, so the seat in the low byte is 2, but the window still gets 258.
    row("0x425 sit, a high byte beside the seat", 0x425, "L2W", "[99, 12, 258]", kServer,
        {"Rcv_SitAtTable(99, 12, 258)"});
    row("0x426 unsit", 0x426, "LW", "[99, 12]", kServer, {"Rcv_UnsitAtTable(99, 12)"});
    row("0x427 thumbs-up", 0x427, "L2W", "[99, 12, 1]", kServer, {"Rcv_ThumbsUpAtTable(99, 12, 1)"});
    // The seat is the field's low five bits: the field goes on as it came.
    row("0x427 thumbs-up, bits above the seat", 0x427, "L2W", "[99, 12, 34]", kServer,
        {"Rcv_ThumbsUpAtTable(99, 12, 34)"});
    // 65505 is 0xFFE1, whose low five bits give seat 1.
    row("0x427 thumbs-up, every bit above the seat", 0x427, "L2W", "[99, 12, 65505]", kServer,
        {"Rcv_ThumbsUpAtTable(99, 12, 65505)"});
    // Unlike the sit event, this one is narrowed before it is passed on: 510 is 0x1FE, and its low
    // byte 0xFE is -2 when signed.
    row("0x428 start game", 0x428, "L2W", "[99, 12, 510]", kServer, {"Rcv_StartGameAtTable(99, 12, -2)"});
    row("0x42B rating", 0x42B, "8L", "[99, 1, 2, 3, 4, 5, 6, 7]", kServer,
        {"Rcv_SetPlayerRating(99, 1, 2, 3, 4, 5, 6, 7)"});
    row("0x42D ranking", 0x42D, "2L", "[99, 17]", kServer, {"Rcv_SetPlayerRanking(99, 17)"});
    row("0x430 game message", 0x430, "B2LW", R"([{"b": "616200"}, 5, 6, 12])", kOther,
        {"Rcv_GameMsg(12, 777, 5, 6, b'616200', 3)"});
    row("0x446 match query answer", 0x446, "LALW", "[9, [99, 100], 12]", kServer,
        {"Rcv_MatchQuery(12, 9, 2, [99, 100])"});
    // Every match kept for the asker, one list after the other: as many
    // ids as he has matches, more than the game reads among them.
    const auto keptAnswer = [&row](const char* tag, int matches, int perMatch) {
        // Each match adds our own id and an opponent id from 5000 up; with three per match a word
        // counting down from 65535 follows. Two such matches give 4660, 5000, 65535, 4660, 5001,
        // 65534.
        QStringList ids;
        for (int m = 0; m < matches; ++m) {
            ids << QStringLiteral("4660") << QString::number(5000 + m);
            if (perMatch == 3)
                ids << QString::number(65536 - 1 - m % 20);
        }
        // The same text serves as the input array and as the expected one, so the two can't drift
        // apart; the comma and space match the way expected arrays are written.
        const QString list = '[' + ids.join(", ") + ']';
        // The expected count is that of ids, not matches: 120 matches of two make 240.
        row(tag, 0x446, "LALW", qPrintable(QStringLiteral("[4660, %1, 12]").arg(list)), kServer,
            {QStringLiteral("Rcv_MatchQuery(12, 4660, %1, %2)").arg(ids.size()).arg(list)});
    };
    keptAnswer("0x446 three matches kept", 3, 2);
    keptAnswer("0x446 two matches of several tables kept", 2, 3);
    keptAnswer("0x446 more kept than the game reads", 120, 2);
    // The two 2s differ: the first counts the ids, the second is the byte length of the data.
    row("0x447 saved match", 0x447, "BAL3W", R"([{"b": "0a0b"}, [99, 100], 12, 5, 6])", kServer,
        {"Rcv_RestoreMatch(12, 2, [99, 100], 5, 2, b'0a0b', 6)"});
    row("0x467 options", 0x467, "L3W", "[9, 12, 3, 4]", kServer, {"Rcv_OptionsChanged(9, 12, 3, 4)"});
    // The long packs three bytes: 65793 is 0x010101, which gives 1, 1, 1.
    row("0x470 table boot", 0x470, "LW", "[65793, 12]", kOther, {"Rcv_PlayerTableBoot(777, 12, 1, 1, 1)"});
    // The lowest byte is signed, so 255 gives -1 for the watcher and the two bytes above it give
    // 0.
    row("0x470 table boot, watcher", 0x470, "LW", "[255, 12]", kOther,
        {"Rcv_PlayerTableBoot(777, 12, -1, 0, 0)"});
    // The word is signed, 65534 being -2, and it comes before the second long in the call.
    row("0x482 tree node moved", 0x482, "2LW", "[99, 5, 65534]", kServer, {"Rcv_MoveTreeNode(99, -2, 5)"});
    row("0x483 lobby type", 0x483, "L", "[512]", kServer, {"Rcv_SetLobbyType(512)"});
    row("0x490 score", 0x490, "SW", R"(["3-1", 12])", kServer, {R"(Rcv_ReportScore(12, "3-1"))"});
    // The 2 is the number of rows in the array, not an item of the command.
    row("0x494 database answer", 0x494, "SAS2L", R"(["q", ["r1", "r2"], 5, 6])", kServer,
        {R"(Rcv_OnDatabaseCalled(6, "q", 5, 2, ["r1", "r2"]))"});
    row("0x495 chair", 0x495, "2LW", "[5, 6, 12]", kServer, {"Rcv_SetChair(12, 5, 6)"});
    // The first long names the member the report is for. It must be our own id, 4660; the next row
    // has 5 there and expects no call. The 15 and 16 change places on the way.
    row("0x842 friend added", 0x842, "2S3L3W", R"(["bob", "pals", 4660, 99, 15, 16, 3, 4])", kServer,
        {R"(Rcv_FriendAdd(99, "bob", "pals", 16, 15, 3, 4))"});
    row("0x842 for another member", 0x842, "2S3L3W", R"(["bob", "pals", 5, 99, 15, 16, 3, 4])", kServer, {});
    row("0x844 friend removed", 0x844, "2L", "[4660, 99]", kServer, {"Rcv_FriendRemove(99)"});
    row("0x844 for another member", 0x844, "2L", "[5, 99]", kServer, {});
    row("0x852 blocked", 0x852, "S3L3W", R"(["bob", 4660, 99, 15, 16, 3, 4])", kServer,
        {R"(Rcv_FriendBlock(99, "bob", 16, 15, 3, 4))"});
    row("0x852 for another member", 0x852, "S3L3W", R"(["bob", 5, 99, 15, 16, 3, 4])", kServer, {});
    row("0x854 unblocked", 0x854, "2L", "[4660, 99]", kServer, {"Rcv_FriendUnBlock(99)"});
    // Ignoring and unignoring end in one callback told apart by its last argument, 1 here and 0
    // for 0x864; the nick is not passed on.
    row("0x862 ignored", 0x862, "S3L3W", R"(["bob", 4660, 99, 15, 16, 3, 4])", kServer,
        {"Rcv_FriendIgnoreOrUnignore(99, 1)"});
    row("0x864 unignored", 0x864, "2L", "[4660, 99]", kServer, {"Rcv_FriendIgnoreOrUnignore(99, 0)"});
    row("0x864 for another member", 0x864, "2L", "[5, 99]", kServer, {});
    // The list is accepted without any call to the window.
    row("0x868 ignorers", 0x868, "AL", "[[99, 100]]", kServer, {});
    row("0x201 handed on to the client role", 0x201, "LW", "[99, 17]", kServer,
        {"Rcv_FriendStatus(99, 17, 0)"});
    row("unknown number", 0x4FF, "L", "[1]", kServer, {});
    // 0x425 is read as a long and two words, so a text and a long don't fit and the event must be
    // dropped without a call.
    row("wrong shape", 0x425, "SL", R"(["x", 1])", kServer, {});
}
