// The inventory on the server's stock: the same operations as on the folder give the same
// stock, and what another workstation did first is said and followed, never overwritten.
#include "cp1251text.h"
#include "inventory.h"
#include "pgtestdb.h"
#include "recordingmessages.h"
#include "serverstock.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <poll.h>
#include <sstream>

using namespace vosk;
using vosk::test::T;
using vosk::test::text;

namespace {

const char *kCategories = "Все\r\nРез1\r\nРез2\r\nРез3\r\nКонд4\r\nКонд5\r\nКонд6\r\nКонд7\r\nДиоды\r\nТранзисторы\r\n";
const char *kRecords = "2|1К|2|a\r\n8|КД521|5|a\r\n8|КД522|3|b\r\n9|КТ315|4|npn\r\n2|10К|1|b\r\n";

// The sorted lines of a main.dat: the records as a set (a folder fills a removed record's slot
// with its last one, the server keeps the lines in their order).
std::vector<std::string> recordSet(const std::string &main)
{
    std::vector<std::string> lines;
    std::istringstream in(main);
    for (std::string line; std::getline(in, line, '\n');)
        if (!line.empty())
            lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::string> memorySet(const Inventory &inv) { return recordSet(writeMainFile(inv.store())); }

class ServerInventory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(db.conninfo().empty()) << "no test server: run through ctest (VOSK_TEST_PG)";
        folder.write("components.lst", T(kCategories));
        folder.write("strings.dat", T("0\r\n0\r\nK k М м\r\n0\r\n0\r\nпф нф мкф\r\n0\r\n0\r\nКД\r\nКТ\r\n"));
        std::string bytes = T(kRecords);
        std::replace(bytes.begin(), bytes.end(), '|', '\x01');
        folder.write("main.dat", bytes);
        server::Connection c(db.conninfo());
        ASSERT_TRUE(server::initSchema(c)) << c.error();
        ASSERT_TRUE(server::importFolder(c, folder.path())) << c.error();
    }
    std::unique_ptr<Inventory> onServer(const std::string &conninfo = {})
    {
        auto stock = std::make_unique<server::ServerStock>(conninfo.empty() ? db.conninfo() : conninfo);
        EXPECT_TRUE(stock->ready()) << stock->error();
        auto inv = std::make_unique<Inventory>(elsewhere.datapath(), messages, std::move(stock));
        inv->open();
        return inv;
    }
    std::string serverMain()
    {
        server::Connection c(db.conninfo());
        const auto files = server::stockFiles(c);
        EXPECT_TRUE(files) << c.error();
        return files ? (*files)[0].value_or("") : std::string();
    }
    server::test::ScratchDatabase db;
    test::TempFolder folder, elsewhere;
    test::RecordingMessages messages;
};

// Adds to a record and a new one, takes (part, all, more than there is), a move, a taking
// pass: what the window and the command line do.
void scenario(Inventory &inv)
{
    EXPECT_FALSE(inv.change({2, T("1К"), "a", 5, false}).refused);
    EXPECT_FALSE(inv.change({9, T("КТ361"), T("pnp"), 7, false}).refused);
    EXPECT_FALSE(inv.change({8, T("КД521"), "a", 2, true}).refused);
    EXPECT_FALSE(inv.change({2, T("10К"), "b", 1, true}).refused);
    EXPECT_EQ(inv.lastMoved(), 1u);
    inv.change({9, T("КТ361"), T("pnp"), 9, true}); // 7 there: takes what there is
    EXPECT_EQ(inv.lastMoved(), 7u);
    EXPECT_FALSE(inv.move({9, T("КТ315"), T("npn"), 3, true}, 8).refused);
    EXPECT_TRUE(inv.change({2, T("1К"), "a", 65535, false}).refused); // past 16 bits
    inv.binAdd(8, T("КД52"), "2", "");
    inv.findBin(false);
    ASSERT_TRUE(inv.passStart(false));
    inv.passTake(2);
    inv.passTake(1);
    ASSERT_TRUE(inv.passFinished());
    inv.passFinish(true, false);
}

TEST_F(ServerInventory, SameScenarioGivesTheSameStockAsTheFolder)
{
    Inventory local(folder.datapath(), messages);
    local.open();
    scenario(local);
    ASSERT_TRUE(local.save());

    auto shared = onServer();
    EXPECT_TRUE(shared->storeName().starts_with(T("сервер "))) << shared->storeName();
    EXPECT_TRUE(local.storeName().starts_with(T("папка "))) << local.storeName();
    scenario(*shared);
    const auto expected = recordSet(folder.read("main.dat"));
    EXPECT_EQ(recordSet(serverMain()), expected);
    EXPECT_EQ(memorySet(*shared), expected);
    EXPECT_EQ(shared->store().totalqty, local.store().totalqty);
    // Another workstation opening now sees the same.
    EXPECT_EQ(memorySet(*onServer()), expected);
    for (const auto &e : messages.entries)
        EXPECT_NE(e.kind, test::RecordingMessages::Entry::Error) << utf8From1251(e.text);
}

TEST_F(ServerInventory, TakeOfPartsAnotherBenchTookIsRefusedAndShown)
{
    auto a = onServer(), b = onServer();
    // The last parts: the first bench gets them, the second is told and its list follows.
    EXPECT_FALSE(a->change({8, T("КД522"), "b", 3, true}).refused);
    Outcome late = b->change({8, T("КД522"), "b", 2, true});
    ASSERT_TRUE(late.refused);
    EXPECT_EQ(text(late.notes.back().text), text("Уже взяли: осталось 0"));
    EXPECT_EQ(late.list, ListChange::Reset);
    for (uint16_t slot : b->rows())
        EXPECT_NE(text(b->store().name[slot]), text("КД522"));
    EXPECT_EQ(b->store().totalqty, a->store().totalqty);

    // Some left: the take asked for more than is left now is refused, the count shown.
    EXPECT_FALSE(a->change({8, T("КД521"), "a", 1, true}).refused);
    late = b->change({8, T("КД521"), "a", 5, true});
    ASSERT_TRUE(late.refused);
    EXPECT_EQ(text(late.notes.back().text), text("Уже взяли: осталось 4"));
    EXPECT_EQ(memorySet(*b), memorySet(*a));
    EXPECT_FALSE(b->change({8, T("КД521"), "a", 4, true}).refused);
    EXPECT_EQ(recordSet(serverMain()), memorySet(*b));

    // Adds by both, one after the other, add up whatever each one showed.
    EXPECT_FALSE(a->change({9, T("КТ315"), T("npn"), 10, false}).refused);
    EXPECT_FALSE(b->change({9, T("КТ315"), T("npn"), 10, false}).refused);
    EXPECT_EQ(b->store().totalqty, 1u + 2 + 24);
    // A new record made by both: one record, not two.
    EXPECT_FALSE(a->change({9, T("КТ361"), "", 1, false}).refused);
    EXPECT_FALSE(b->change({9, T("КТ361"), "", 2, false}).refused);
    const auto lines = recordSet(serverMain());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string &l) { return l.find(T("КТ361")) != l.npos; }), 1);
    EXPECT_EQ(lines, memorySet(*b));
}

TEST_F(ServerInventory, PassIsAllOrNothingOnTheServer)
{
    auto a = onServer(), b = onServer();
    b->binAdd(8, T("КД52"), "5", "");
    b->findBin(false);
    ASSERT_TRUE(b->passStart(false));
    b->passTake(2); // КД521
    b->passTake(3); // КД522
    ASSERT_TRUE(b->passFinished());
    // Meanwhile the first bench takes what the pass counted on for its second take.
    EXPECT_FALSE(a->change({8, T("КД522"), "b", 2, true}).refused);
    const std::string before = serverMain();
    Outcome done = b->passFinish(true, false);
    EXPECT_EQ(serverMain(), before) << "a pass refused half way must take nothing";
    ASSERT_FALSE(done.notes.empty());
    bool said = false;
    for (const Note &n : done.notes)
        said = said || text(n.text) == text("Уже взяли: осталось 1");
    EXPECT_TRUE(said);
    EXPECT_EQ(memorySet(*b), recordSet(before)); // the copy is the server's again
}

// Waits up to `ms` for the socket to have something to read.
bool heard(int socket, int ms)
{
    pollfd p{socket, POLLIN, 0};
    return poll(&p, 1, ms) == 1;
}

TEST_F(ServerInventory, UndoOfAnImportIsAllOrNothingOnTheServer)
{
    folder.write("in.csv", "category,category_name,name,quantity,description\r\n9,,КТ315,5,npn\r\n8,,КД521,5,a\r\n");
    auto a = onServer(), b = onServer();
    const ImportPlan plan = a->planImportFile(folder.file("in.csv"));
    ASSERT_FALSE(a->import(plan).refused);
    const std::string imported = serverMain();
    ASSERT_EQ(a->store().totalqty, 25u);
    // The other bench takes some of what the import added to the second record.
    b = onServer();
    EXPECT_FALSE(b->change({8, T("КД521"), "a", 7, true}).refused);
    const std::string taken = serverMain();
    ASSERT_NE(taken, imported);
    const Outcome undo = a->undoImport();
    EXPECT_TRUE(undo.refused);
    EXPECT_EQ(serverMain(), taken) << "an undo refused half way must change nothing";
    EXPECT_EQ(memorySet(*a), recordSet(taken));
}

TEST_F(ServerInventory, AnotherBenchsChangeIsHeardWithinASecondAndFollowed)
{
    auto a = onServer(), b = onServer();
    a->selectCategory(8);
    ASSERT_GE(a->changesSocket(), 0);
    EXPECT_FALSE(a->followOthers());
    // A move: two changes, one transaction, one announcement.
    EXPECT_FALSE(b->move({8, T("КД521"), "a", 2, true}, 9).refused);
    ASSERT_TRUE(heard(a->changesSocket(), 1000)) << "another bench's change not announced within a second";
    const std::optional<Outcome> followed = a->followOthers();
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->list, ListChange::Reset);
    EXPECT_EQ(memorySet(*a), memorySet(*b));
    ASSERT_EQ(a->rows().size(), 2u); // the list by the same criteria: category 8
    EXPECT_EQ(a->store().quantity[a->rows().front()], 3);
    for (uint16_t slot : a->rows())
        EXPECT_EQ(a->store().category[slot], 8);
    // Its own changes are not the others'.
    EXPECT_FALSE(a->change({8, T("КД522"), "b", 1, true}).refused);
    heard(a->changesSocket(), 300);
    EXPECT_FALSE(a->followOthers());
    // While a taking pass is under way the copy stays as the pass found it; followed after it.
    a->binAdd(8, T("КД521"), "1", "");
    a->findBin(false);
    ASSERT_TRUE(a->passStart(false));
    EXPECT_FALSE(b->change({8, T("КД522"), "b", 1, true}).refused);
    ASSERT_TRUE(heard(a->changesSocket(), 1000));
    EXPECT_FALSE(a->followOthers());
    a->passAbandon();
    EXPECT_TRUE(a->followOthers());
    EXPECT_EQ(memorySet(*a), memorySet(*b));
}

TEST_F(ServerInventory, LostConnectionIsReadOnlyUntilItComesBack)
{
    auto a = onServer(), b = onServer();
    server::Connection admin(db.conninfo());
    // The server ends every connection of this database but the admin's (as a restart does).
    ASSERT_TRUE(admin.command("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                              "current_database() AND pid <> pg_backend_pid()"));
    const std::string before = serverMain();
    const Outcome lost = a->change({2, T("1К"), "a", 1, false});
    EXPECT_TRUE(lost.refused) << "a change the server did not acknowledge must not be shown done";
    EXPECT_EQ(serverMain(), before);
    EXPECT_EQ(memorySet(*a), recordSet(before));
    EXPECT_FALSE(a->storeReachable());
    EXPECT_TRUE(a->readOnly());
    const Outcome refused = a->change({2, T("1К"), "a", 1, false});
    ASSERT_TRUE(refused.refused);
    EXPECT_NE(refused.notes.back().text.find(T("Нет связи с сервером")), std::string::npos);
    // Back by itself: what changed meanwhile is read, and changes are made again.
    ASSERT_TRUE(server::changeRecord(admin, 8, T("КД521"), "a", -1).kind == server::ChangeResult::Done);
    EXPECT_TRUE(a->followOthers());
    EXPECT_TRUE(a->storeReachable());
    EXPECT_FALSE(a->readOnly());
    EXPECT_EQ(memorySet(*a), recordSet(serverMain()));
    EXPECT_FALSE(a->change({2, T("1К"), "a", 1, false}).refused);
    // The other one, which had not noticed, finds out at its next change and connects again.
    EXPECT_TRUE(b->change({2, T("1К"), "a", 1, false}).refused);
    EXPECT_TRUE(b->followOthers());
    EXPECT_FALSE(b->change({2, T("1К"), "a", 1, false}).refused);
    EXPECT_EQ(recordSet(serverMain()), memorySet(*b));
}

TEST_F(ServerInventory, EveryReadingLeavesASnapshotAFolderOpens)
{
    const std::string snapshot = elsewhere.path() + "/snapshot";
    auto stock = std::make_unique<server::ServerStock>(db.conninfo());
    stock->setSnapshotFolder(snapshot);
    Inventory inv(elsewhere.datapath(), messages, std::move(stock));
    inv.open();
    EXPECT_EQ(elsewhere.read("snapshot/main.dat"), serverMain());
    EXPECT_EQ(elsewhere.read("snapshot/components.lst"), folder.read("components.lst"));
    Inventory offline(snapshot + "/", messages);
    offline.open();
    EXPECT_EQ(memorySet(offline), memorySet(inv));
    EXPECT_EQ(offline.categories(), inv.categories());
}

TEST_F(ServerInventory, ReaderRoleOnlyLooksWriterChangesAndPasswordsStayOutOfTheSettings)
{
    // The README's roles and grants.
    server::Connection admin(db.conninfo());
    for (const char *sql : {"DROP ROLE IF EXISTS vosk_test_bench", "DROP ROLE IF EXISTS vosk_test_guest",
                            "DROP ROLE IF EXISTS vosk_test_writer", "DROP ROLE IF EXISTS vosk_test_reader",
                            "CREATE ROLE vosk_test_reader NOLOGIN",
                            "CREATE ROLE vosk_test_writer NOLOGIN IN ROLE vosk_test_reader",
                            "CREATE ROLE vosk_test_bench LOGIN IN ROLE vosk_test_writer",
                            "CREATE ROLE vosk_test_guest LOGIN IN ROLE vosk_test_reader",
                            "GRANT SELECT ON ALL TABLES IN SCHEMA public TO vosk_test_reader",
                            "GRANT INSERT, UPDATE, DELETE ON main_line TO vosk_test_writer"})
        ASSERT_TRUE(admin.command(sql)) << sql << ": " << admin.error();
    {
        auto guest = onServer(db.conninfo() + " user=vosk_test_guest");
        EXPECT_TRUE(guest->readOnly());
        EXPECT_GT(guest->rows().size(), 0u);
        EXPECT_TRUE(guest->change({2, T("1К"), "a", 1, false}).refused);
        auto bench = onServer(db.conninfo() + " user=vosk_test_bench");
        EXPECT_FALSE(bench->readOnly());
        EXPECT_FALSE(bench->change({2, T("1К"), "a", 1, false}).refused);
        EXPECT_FALSE(bench->change({9, T("КТ361"), "", 1, false}).refused); // a new record
        EXPECT_FALSE(bench->change({2, T("10К"), "b", 1, true}).refused);   // emptied: removed
        EXPECT_EQ(recordSet(serverMain()), memorySet(*bench));
    }
    for (const char *sql : {"REVOKE ALL ON ALL TABLES IN SCHEMA public FROM vosk_test_reader, vosk_test_writer",
                            "DROP ROLE vosk_test_bench", "DROP ROLE vosk_test_guest", "DROP ROLE vosk_test_writer",
                            "DROP ROLE vosk_test_reader"})
        EXPECT_TRUE(admin.command(sql)) << sql << ": " << admin.error();

    server::ServerStock withPassword(db.conninfo() + " password=secret");
    EXPECT_FALSE(withPassword.ready());
    EXPECT_NE(withPassword.error().find("pgpass"), std::string::npos);
    EXPECT_FALSE(server::ServerStock("postgresql://u:secret@localhost/x").ready());
}

} // namespace
