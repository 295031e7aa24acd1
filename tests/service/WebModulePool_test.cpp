/*
 * Drives a TWebModulePool with hand-built requests and checks when it makes, reuses, refuses and
 * replaces modules. Each test sets up a SQLite TestDatabase, then a ServiceHome that writes
 * KOLT.INI, then the pool, so the pool is destroyed before the files and the database it works
 * with. The reload tests change KOLT.INI on disk, call Herlaad and read the effect from the page
 * title, the WSDL namespace and the log. Where a request must stay busy, a Gate blocks it inside a
 * callback given to the pool until the test lets it go.
 */
#include "service/WebModulePool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "service/ServiceHome.h"

namespace zr {
namespace {

using test::ServiceHome;
using test::TestDatabase;

WebRequest Page() {
    WebRequest request;
    request.method = "GET";
    request.pathInfo = "/";
    return request;
}

// Builds on Page, so the method stays GET unless the caller changes it, as Lijst does.
WebRequest Get(std::string path) {
    WebRequest request = Page();
    request.pathInfo = std::move(path);
    request.host = "example.org";
    return request;
}

constexpr std::string_view kLijstCall =
    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
    "<n:zr_getpublicatie_lijst xmlns:n=\"urn:PublicatieZaroServiceIntf-IPublicatieZaroService\">"
    "<PcsDatumVanaf>2009-01-01</PcsDatumVanaf><PcsDatumTotMet>2009-01-31</PcsDatumTotMet>"
    "</n:zr_getpublicatie_lijst></s:Body></s:Envelope>";

WebRequest Lijst() {
    WebRequest request = Get("/soap/IPublicatieZaroService");
    request.method = "POST";
    request.body = kLijstCall;
    return request;
}

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The requests run one after the other, so each finds the module of the one before idle again. A
// pool that made a module per request would end at size 3.
TEST(WebModulePoolTest, ReusesAnIdleModule) {
    TestDatabase db(test::Backend::Sqlite);
    ServiceHome home(db, 0);
    TWebModulePool pool(WebModuleSettings{{}, test::kServiceDll, {}});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pool.Handle(Page()).status, 200);
    EXPECT_EQ(pool.Size(), 1u);
}

// Every module creation stops in the terminate request (KOLT.INI is missing) until released,
// so the test holds as many modules busy as it wants.
class Gate {
  public:
    // The arrival is counted and announced before the thread blocks, because WaitForWaiting sleeps
    // on the same condition variable. notify_all is needed for that reason: notify_one could wake
    // another held thread instead of the test.
    void Wait() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    // Counts arrivals, not threads still held: waiting_ is not lowered when the gate opens.
    void WaitForWaiting(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_ >= count; });
    }
    // The gate stays open for good, so later calls of Wait pass straight through.
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool open_ = false;
};

TEST(WebModulePoolTest, AnswersBusyWhenEveryModuleIsInUse) {
    TestDatabase db(test::Backend::Sqlite);
    ServiceHome home(db, 0);
    home.RemoveIni();
    Gate gate;
    TWebModulePool pool(WebModuleSettings{[&](const std::string&) { gate.Wait(); }, "x.dll", {}});

    std::vector<std::thread> busy;
    // Sized before the threads start: each thread writes its own element, so no lock is needed as
    // long as the vector does not grow.
    std::vector<int> statuses(kMaxWebModules);
    for (std::size_t i = 0; i < kMaxWebModules; ++i) {
        busy.emplace_back([&, i] { statuses[i] = pool.Handle(Page()).status; });
    }
    // Without this wait the extra request could still find room in the pool and block in the gate
    // itself. The test would then hang, as Open comes only after it.
    gate.WaitForWaiting(static_cast<int>(kMaxWebModules));
    const WebResponse refused = pool.Handle(Page());
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.body,
              "Maximum number of concurrent connections exceeded.  Please try again later");
    // Must come before the joins, since the joined threads are standing in the gate.
    gate.Open();
    for (std::thread& t : busy) t.join();
    for (const int status : statuses) EXPECT_EQ(status, 200);
    // The refused request has added no module to the pool.
    EXPECT_EQ(pool.Size(), kMaxWebModules);
    // Idle again: a module is free for the next request.
    EXPECT_EQ(pool.Handle(Page()).status, 200);
}

TEST(WebModulePoolTest, AReloadServesNewRequestsTheNewFileWhichAnEditAloneNeverReaches) {
    TestDatabase db(test::Backend::Sqlite);
    ServiceHome home(db, 1);
    TWebModulePool pool(WebModuleSettings{{}, test::kServiceDll, {}});
    const auto page = [&] { return pool.Handle(Page()).body; };
    const auto wsdl = [&] { return pool.Handle(Get("/wsdl/IPublicatieZaroService")).body; };
    EXPECT_TRUE(Holds(page(), "<h1>Publicatie van vergunningen</h1>"));
    EXPECT_TRUE(Holds(wsdl(), "targetNamespace=\"urn:test:target\""));
    pool.Handle(Lijst());
    EXPECT_FALSE(Holds(home.Log(), "zr_getpublicatie_lijst"));  // a level 2 line

    std::string ini =
        home.IniWith("Omschrijving=Publicatie van vergunningen", "Omschrijving=Nieuw");
    // 15 is the length of urn:test:target and 7 below that of Level=1. When either text is
    // missing, find gives npos and replace throws, so a changed default file stops the test
    // instead of leaving the edit out.
    ini.replace(ini.find("urn:test:target"), 15, "urn:test:nieuw");
    ini.replace(ini.find("Level=1"), 7, "Level=2");
    home.EditIni(ini);
    // The new file is already on disk here, yet the old title is served: requests do not pick up
    // an edit, only Herlaad does.
    EXPECT_TRUE(Holds(page(), "<h1>Publicatie van vergunningen</h1>"));

    const HerlaadUitslag uitslag = pool.Herlaad();
    EXPECT_TRUE(uitslag.geladen);
    EXPECT_TRUE(uitslag.meldingen.empty());
    EXPECT_TRUE(Holds(page(), "<h1>Nieuw</h1>"));
    EXPECT_TRUE(Holds(wsdl(), "targetNamespace=\"urn:test:nieuw\""));
    // The same call as before the reload; its line now reaches the log because the level has gone
    // from 1 to 2.
    pool.Handle(Lijst());
    EXPECT_TRUE(Holds(home.Log(), "TWebModulePool - KOLT.INI reloaded"));
    EXPECT_TRUE(Holds(home.Log(), "TPublicatieZaroService - zr_getpublicatie_lijst"));
}

TEST(WebModulePoolTest, AFileThatDoesNotServeThisLibraryLeavesTheRunningConfiguration) {
    TestDatabase db(test::Backend::Sqlite);
    ServiceHome home(db, 1);
    // Puts a file of that name in place, so that the third case turns on which library the entry
    // names and not on a file that is absent.
    std::ofstream(home.Folder() / "WebServices" / "Ander.dll") << "library";
    TWebModulePool pool(WebModuleSettings{{}, test::kServiceDll, {}});
    const auto page = [&] { return pool.Handle(Page()).body; };
    EXPECT_TRUE(Holds(page(), "<h1>Publicatie van vergunningen</h1>"));
    const std::string unusable = "could not be loaded or configures no usable service";
    // Each case gives the file to put down, the refusal handed to Herlaad and the text expected in
    // meldingen. An empty message means that no melding may come back.
    const struct {
        const char* name;
        std::string ini;  // empty: no file
        std::string refusal;
        std::string message;
    } cases[] = {
        {"no file", "", "", unusable},
        {"no service switched on", home.IniWith("Zr_Publicatie=1", "Zr_Publicatie=0"), "",
         unusable},
        {"only another library's service", home.IniWith(test::kServiceDll, "Ander.dll"), "",
         "KOLT.INI configures no service for " + std::string(test::kServiceDll)},
        {"refused by the host", home.Ini(), "KOLT.INI line 2: Port=abc\nis no integer", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ini.empty()) {
            home.RemoveIni();
        } else {
            home.EditIni(c.ini);
        }
        // In the last case the file is the good one from the constructor, so the refusal alone
        // keeps it from being loaded. As no case loads anything, each one starts from the same
        // running configuration.
        const HerlaadUitslag uitslag = pool.Herlaad(c.refusal);
        EXPECT_FALSE(uitslag.geladen);
        // The refusal holds a real line break, which the log shows as a backslash and an n, so the
        // text looked for is written in that form.
        const std::string reason = c.refusal.empty() ? c.message : "Port=abc\\nis no integer";
        if (c.message.empty()) {
            EXPECT_TRUE(uitslag.meldingen.empty());  // the host has said it
        } else {
            // An assertion that ends the test, because the next checks read element 0.
            ASSERT_EQ(uitslag.meldingen.size(), 1u);
            EXPECT_TRUE(Holds(uitslag.meldingen[0],
                              "KOLT.INI not reloaded, the running configuration stays: "))
                << uitslag.meldingen[0];
            EXPECT_TRUE(Holds(uitslag.meldingen[0], c.message)) << uitslag.meldingen[0];
        }
        EXPECT_TRUE(Holds(home.Log(),
                          "TWebModulePool - KOLT.INI not reloaded, the running "
                          "configuration stays: "));
        EXPECT_TRUE(Holds(home.Log(), reason)) << home.Log();
        EXPECT_TRUE(Holds(page(), "<h1>Publicatie van vergunningen</h1>"));
    }
}

TEST(WebModulePoolTest, ARequestRunningDuringAReloadFinishesAndItsModuleIsReplacedAfter) {
    TestDatabase db(test::Backend::Sqlite);
    ServiceHome home(db, 0);
    Gate gate;
    std::atomic<int> probes{0};
    auto health = std::make_shared<THealthCheck>([&] {
        // Only the first probe is held. The second health request, after the reload, must get
        // through.
        if (++probes == 1) gate.Wait();
        return HealthStatus{true, "", "", {}};
    });
    TWebModulePool pool(WebModuleSettings{{}, test::kServiceDll, health});
    int status = 0;
    std::thread running([&] { status = pool.Handle(Get("/health")).status; });
    // Makes sure the request is inside its probe, and its module in use, before the reload starts.
    gate.WaitForWaiting(1);
    EXPECT_EQ(pool.Size(), 1u);
    home.EditIni(home.IniWith("Omschrijving=Publicatie van vergunningen", "Omschrijving=Nieuw"));
    EXPECT_TRUE(pool.Herlaad().geladen);
    EXPECT_EQ(pool.Size(), 1u);  // still busy
    gate.Open();
    running.join();
    EXPECT_EQ(status, 200);
    // The module was made from the old configuration, so it is dropped when its request ends
    // instead of going back to the idle ones. The join above is needed first, as it tells that
    // Handle has returned.
    EXPECT_EQ(pool.Size(), 0u);
    EXPECT_TRUE(Holds(pool.Handle(Page()).body, "<h1>Nieuw</h1>"));
    EXPECT_EQ(pool.Size(), 1u);
    // The result of the check that ran into the reload is not kept for the next one.
    EXPECT_EQ(pool.Handle(Get("/health")).status, 200);
    // One probe from the request that was held and one from the request above. A count of 1 would
    // mean that the old result had been served again.
    EXPECT_EQ(probes.load(), 2);
}

// Run under ThreadSanitizer by scripts/test: requests take the configuration and their modules
// while reloads publish new ones and replace the modules.
TEST(WebModulePoolTest, RequestsDuringReloadsEachAnswerFromOneWholeConfiguration) {
    TestDatabase db(test::Backend::Sqlite);
    ServiceHome home(db, 0);
    home.Setting("Modules", "B");
    std::atomic<int> terminations{0};
    TWebModulePool pool(
        WebModuleSettings{[&](const std::string&) { ++terminations; }, test::kServiceDll, {}});
    ASSERT_EQ(pool.Handle(Page()).status, 200);
    const std::string texts[] = {
        home.IniWith("Omschrijving=Publicatie van vergunningen", "Omschrijving=Eerste"),
        home.IniWith("Omschrijving=Publicatie van vergunningen", "Omschrijving=Tweede")};

    std::atomic<bool> stop{false};
    // The clients only count what goes wrong; the main thread checks the total after the joins.
    std::atomic<int> faults{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 6; ++t) {
        clients.emplace_back([&, t] {
            for (int i = 0; !stop; ++i) {
                // One request in four is a SOAP call, shifted per client so that they do not run
                // in step: client 0 calls at i = 0, 4, 8 and client 1 at i = 3, 7, 11.
                if ((i + t) % 4 == 0) {
                    const WebResponse answer = pool.Handle(Lijst());
                    // The result is XML carried as text inside the SOAP answer, so its tags are
                    // searched in escaped form.
                    if (answer.status != 200 ||
                        !Holds(answer.body, "&lt;Verwerkingscode&gt;0&lt;/Verwerkingscode&gt;")) {
                        ++faults;
                    }
                    continue;
                }
                const std::string page = pool.Handle(Page()).body;
                // The first title counts as well, since clients already run before the first
                // reload is done.
                if (!Holds(page, "<h1>Publicatie van vergunningen</h1>") &&
                    !Holds(page, "<h1>Eerste</h1>") && !Holds(page, "<h1>Tweede</h1>")) {
                    ++faults;
                }
            }
        });
    }
    for (int i = 0; i < 40; ++i) {
        // Writing and reloading happen on this one thread, so no reload meets a half-written file.
        home.EditIni(texts[i % 2]);
        EXPECT_TRUE(pool.Herlaad().geladen);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop = true;
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(terminations.load(), 0);
    EXPECT_LE(pool.Size(), kMaxWebModules);
    // The last round has i = 39, which is odd, so texts[1] with Tweede is the configuration that
    // remains.
    EXPECT_TRUE(Holds(pool.Handle(Page()).body, "<h1>Tweede</h1>"));
}

}  // namespace
}  // namespace zr
