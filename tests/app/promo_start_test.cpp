// The application's start as a player meets it, on the real executable with
// a fresh data folder: the welcome gift of a first start, the menu and its
// advertisement page, a later start that goes straight to the menu, an
// offline start that waits for the picture in vain; and configuration
// documents served over HTTP on 127.0.0.1 that change the interstitial
// rotation of the level-complete page.

#include "binary_run.h"

#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Result = test::RunResult;

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

class PromoStartTest : public ::testing::Test {
protected:
    PromoStartTest() {
        char pattern[] = "/tmp/motobrawl_start_XXXXXX";
        root = mkdtemp(pattern);
        dataDir = root / "data";
    }
    ~PromoStartTest() override { fs::remove_all(root); }

    /// A headless run of `script` with `args`; the log is the run's game.log.
    Result RunScript(const std::string& script, const std::vector<std::string>& args) {
        const fs::path path = root / "script.txt";
        std::ofstream(path) << script;
        std::vector<std::string> all{"--headless", "--data-dir", dataDir.string(), "--log-level", "debug",
                                     "--script",   path.string()};
        all.insert(all.end(), args.begin(), args.end());
        Result r = test::RunProgram(MOTOBRAWL_BINARY, all,
                                    {{"HOME", (root / "home").string()}, {"PATH", "/usr/bin:/bin"}}, root);
        log = test::ReadFile(dataDir / "game.log");
        return r;
    }
    std::string StoreValue(const std::string& key) {
        Result r = test::RunProgram(MOTOBRAWL_BINARY, {"--data-dir", dataDir.string(), "store", "get", key},
                                    {{"HOME", (root / "home").string()}}, root);
        if (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
        return r.out;
    }
    static nlohmann::json ShippedPromo() {
        std::ifstream in(fs::path(MOTOBRAWL_ASSET_DIR) / "promo.json");
        return nlohmann::json::parse(in);
    }

    fs::path root, dataDir;
    std::string log;
};

// Times are real seconds since the start; headless, the packaged documents
// arrive at the frame after their start and the menu picture at the next.
TEST_F(PromoStartTest, AFreshStartOffersTheGiftWhoseClaimPaysItAndOpensTheMenuWithItsAdvertisementPage) {
    const int gift = ShippedPromo().at("WelcomeGiftReward").get<int>();
    ASSERT_GT(gift, 0);
    // The page waits for its button; the boot scene's loading indicator is hidden meanwhile.
    Result r = RunScript(R"(at 0.2 expect scene Boot
at 0.2 expect active WelcomeGiftPage
at 0.2 expect hidden Loading
at 3 expect scene Boot
at 3 press ClaimBtn
at 3.1 expect scene Menu
at 3.1 expect hidden WelcomeGiftPage
at 3.1 expect hidden CoinsAddedPopUp
at 3.9 expect hidden MenuAdPage
at 4.2 expect active MenuAdPage
at 4.2 expect active MenuAdImg
at 4.2 quit
)",
                         {"--reachability", "on"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Count(log, "------Give welcome gift"), 1);
    // The picture was in when the claim came: the claim's own decision opened the menu.
    EXPECT_EQ(Count(log, "-------- CallToOpenMenuScene IsFromXml=False"), 1) << log;
    EXPECT_EQ(Count(log, "-------- CallToOpenMenuScene IsFromXml=True"), 0);
    EXPECT_EQ(Count(log, "---------- OpenMenuScene from XML Reader is Menuloaded=False"), 1);
    EXPECT_EQ(StoreValue("TotalMoney"), std::to_string(gift));
    EXPECT_EQ(StoreValue("IsGotWelcomeGift"), "true");
    EXPECT_EQ(StoreValue("SessionCount"), "1");
}

TEST_F(PromoStartTest, ALaterStartOpensTheMenuWithThePictureAndTheAdvertisementPageLinksToItsGame) {
    ASSERT_EQ(RunScript("at 0.5 press ClaimBtn\nat 1 quit\n", {"--reachability", "on"}).status, 0);
    const std::string paid = StoreValue("TotalMoney");

    // No gift; the picture arrives on the third frame and opens the menu at once.
    Result r = RunScript(R"(at 0.1 expect scene Menu
at 0.1 expect hidden WelcomeGiftPage
at 0.9 expect hidden MenuAdPage
at 1.2 expect active MenuAdPage
at 1.5 press MenuAdImg
at 1.6 expect hidden MenuAdPage
at 1.6 expect scene Menu
at 2 quit
)",
                         {"--reachability", "on"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Count(log, "------Give welcome gift"), 0);
    EXPECT_EQ(Count(log, "------OpenMenuScene"), 1);
    EXPECT_EQ(Count(log, "-------- CallToOpenMenuScene IsFromXml=True"), 1) << log;
    EXPECT_EQ(Count(log, "-------- CallToOpenMenuScene IsFromXml=False"), 0);
    // The shipped category document's entry for the game's own identifier.
    EXPECT_EQ(Count(log, "---------- found"), 1);
    EXPECT_EQ(Count(log, "MenuAdLink=https://quorvel.example/motobrawl"), 1) << log;
    EXPECT_EQ(StoreValue("TotalMoney"), paid);
    EXPECT_EQ(StoreValue("SessionCount"), "2");
}

TEST_F(PromoStartTest, OfflineTheMenuOpensAfterEightSecondsWithNothingFetched) {
    Result r = RunScript(R"(at 0.5 press ClaimBtn
at 0.6 expect active Loading
at 8.4 expect scene Boot
at 8.6 expect scene Menu
at 8.6 expect hidden Loading
at 11 expect hidden MenuAdPage
at 11 quit
)",
                         {"--reachability", "off"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Count(log, "No Internet Connection to get XML data"), 2);
    EXPECT_EQ(Count(log, "XML Reader Start"), 0);
    EXPECT_EQ(Count(log, "download "), 0) << log;
    EXPECT_EQ(Count(log, "-------- CallToOpenMenuScene IsFromXml=False"), 1);

    // A shown object where the script wants none fails the run, naming it.
    r = RunScript("at 0.2 expect hidden WelcomeGiftPage\nat 0.5 quit\n", {"--reachability", "off"});
    EXPECT_EQ(r.status, 0) << "a later start shows no gift: " << r.err;
    r = RunScript("at 0.2 expect hidden Loading\nat 0.5 quit\n", {"--reachability", "off"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("script.txt:1: expected no active object named Loading, but one is active"), std::string::npos)
        << r.err;
}

TEST_F(PromoStartTest, TheSettingsFileChoosesReachabilityAndTheCommandLineWinsForOneRun) {
    fs::create_directories(dataDir);
    std::ofstream(dataDir / "settings.json") << R"({"reachability": "off"})";
    ASSERT_EQ(RunScript("at 0.5 press ClaimBtn\nat 1 quit\n", {}).status, 0);
    EXPECT_EQ(Count(log, "No Internet Connection to get XML data"), 2);
    ASSERT_EQ(RunScript("at 0.2 expect scene Menu\nat 0.3 quit\n", {"--reachability", "on"}).status, 0);
    EXPECT_EQ(Count(log, "No Internet Connection to get XML data"), 0);
    EXPECT_EQ(Count(log, "-------- CallToOpenMenuScene IsFromXml=True"), 1);
}

// ---- Documents over HTTP ----------------------------------------------------

// Serves a folder's files on 127.0.0.1, counting the requests per path; or,
// hanging, answers nothing until it is released.
class FolderServer {
public:
    explicit FolderServer(fs::path folder, bool hanging = false) : folder_(std::move(folder)) {
        server_.Get(R"(/([A-Za-z0-9_.]+))", [this, hanging](const httplib::Request& req, httplib::Response& res) {
            {
                std::unique_lock lock(mutex_);
                ++hits_[req.path];
                if (hanging) released_.wait_for(lock, std::chrono::seconds(30), [this] { return stopping_; });
            }
            const std::string body = test::ReadFile(folder_ / req.matches[1].str());
            if (body.empty()) {
                res.status = 404;
                return;
            }
            const bool xml = req.path.ends_with(".xml");
            res.set_content(body, xml ? "text/xml" : "image/png");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FolderServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int Hits(const std::string& path) {
        std::lock_guard lock(mutex_);
        return hits_[path];
    }

private:
    fs::path folder_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    std::map<std::string, int> hits_;
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A copy of the game's scene data whose promo.json points AllCommonUrl at `server`.
fs::path AssetsServedBy(const fs::path& root, const FolderServer& server) {
    const fs::path assets = root / "assets";
    fs::copy(MOTOBRAWL_ASSET_DIR, assets, fs::copy_options::recursive);
    std::ifstream in(assets / "promo.json");
    nlohmann::json promo = nlohmann::json::parse(in);
    promo["AllCommonUrl"] = server.Url("/allcomman.xml");
    std::ofstream(assets / "promo.json") << promo.dump(2);
    return assets;
}

TEST_F(PromoStartTest, AHostThatNeverAnswersCostsTheStartItsPictureAndNothingElse) {
    FolderServer server(fs::path(MOTOBRAWL_ASSET_DIR) / "promo", /*hanging=*/true);
    const fs::path assets = AssetsServedBy(root, server);
    // Headless, the second frame waits for both documents until their
    // low-speed limit gives up; the game clock does not move meanwhile, and
    // the menu comes 8 s of game clock after the claim, without the page.
    const auto started = std::chrono::steady_clock::now();
    Result r = RunScript(R"(at 0.5 press ClaimBtn
at 8.4 expect scene Boot
at 8.6 expect scene Menu
at 11 expect hidden MenuAdPage
at 11 quit
)",
                         {"--reachability", "on", "--asset-dir", assets.string()});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Count(log, "---------- error DoSomething"), 2) << log;
    EXPECT_EQ(Count(log, "---------- ReadingXmlData ------------"), 0);
    EXPECT_EQ(server.Hits("/allcomman.xml"), 1);
    EXPECT_EQ(server.Hits("/Racing.xml"), 1);
    EXPECT_LT(seconds, 20) << "bounded by the downloads' own time limits";
    // The claim paid the gift all the same.
    EXPECT_EQ(StoreValue("TotalMoney"), std::to_string(ShippedPromo().at("WelcomeGiftReward").get<int>()));
}

TEST_F(PromoStartTest, AServedCommonDocumentsRotationAlternatesTheLevelCompletePagesInterstitials) {
    // The publisher's folder: the shipped documents and pictures, the common
    // one with AdMob first, then ironSource, and no pacing between them.
    const fs::path served = root / "served";
    fs::copy(fs::path(MOTOBRAWL_ASSET_DIR) / "promo", served, fs::copy_options::recursive);
    std::string common = test::ReadFile(served / "allcomman.xml");
    common = Replaced(common, R"(RotationType="1_2_3")", R"(RotationType="2_1")");
    common = Replaced(common, R"(Addelay="90")", R"(Addelay="0")");
    std::ofstream(served / "allcomman.xml") << common;
    FolderServer server(served);

    // The game's scene data, pointed at that host.
    const fs::path assets = AssetsServedBy(root, server);

    // Level 1 twice from the menu, each completion followed by NEXT; the bot
    // rides and closes the advertisements as a player would.
    Result r = RunScript(R"(at 0.5 press ClaimBtn
at 4.5 press CloseBtn
at 5 press NotNowButton
at 5.5 press PlayButton
at 6.5 press PlayButton
at 7.5 press LevelsButton
at 8.5 press Select_1
at 9.5 press SelectButton
at 10 autoplay on
at 200 expect scene Result
at 200 expect hidden HouseAdPage
at 200 press NextButton
at 201 expect active HouseAdPage
at 206 expect scene Menu
at 206 press PlayButton
at 207 press LevelsButton
at 209 press Select_2
at 210 press SelectButton
at 400 expect scene Result
at 400 expect hidden HouseAdPage
at 400 press NextButton
at 401 expect active HouseAdPage
at 406 expect scene Menu
at 406.5 quit
)",
                         {"--reachability", "on", "--asset-dir", assets.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(server.Hits("/allcomman.xml"), 1);
    EXPECT_EQ(server.Hits("/Racing.xml"), 1);
    EXPECT_EQ(server.Hits("/menu_ad.png"), 1);
    const size_t admob = log.find("----- Show Admobe Interstitial Ad");
    const size_t ironSource = log.find("----- Show Iron source Interstitial Ad");
    ASSERT_NE(admob, std::string::npos) << log;
    ASSERT_NE(ironSource, std::string::npos) << log;
    EXPECT_LT(admob, ironSource);
    EXPECT_EQ(Count(log, "----- Show Admobe Interstitial Ad"), 1);
    EXPECT_EQ(Count(log, "----- Show Iron source Interstitial Ad"), 1);
    EXPECT_EQ(Count(log, "------- Wait for addelay or Ads Not Activated"), 0);
    EXPECT_EQ(Count(log, "----- Show Cobalt interstitial Ad"), 0);
}

}  // namespace
