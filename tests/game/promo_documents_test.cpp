// The configuration documents: how each document is read (strictly, in
// order, stopping at the first bad value), which links may be followed, and
// fetching them from a server of our own on 127.0.0.1 that is down, hangs,
// trickles, sends too much, loops or sends something that is not a document
// or not a picture. Also promo.json, checked like the other scene data.

#include <game/core/game_data.h>
#include <game/core/promo_data.h>
#include <game/promo/promo_documents.h>
#include <game/promo/xml_reader.h>

#include <engine/http.h>
#include <engine/log.h>

#include <data_fixture.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace {

using game::promo::CommonReading;
using game::promo::PromoConfig;

// Copies the bytes unchanged, which the PNG data needs. A file that cannot be opened gives an
// empty string and no error, so a wrong path shows up only in the tests that use the content.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Stands above kPng on purpose: both are initialized in the order they are written here, and kPng
// builds its path from this one.
const std::string kAssets = MOTOBRAWL_ASSET_DIR;

// ---- Reading the common document -------------------------------------------

// A full common document; each case of the tables below breaks one piece.
std::string CommonDoc(const std::string& adType = R"(RotationType="2_1" RotationRewardType="3")",
                      const std::string& delay = R"(lcaddelay="1.5" lfaddelay="2" prelfdelay="0.25" upldelay="3" Addelay="120")",
                      const std::string& adIn = R"(pages="1_2_3_4_5_6")",
                      const std::string& more = "") {
    // adType, delay and adIn are attribute text pasted inside their tag, while `more` is whole
    // elements placed after AdIn. The order of the elements follows the order of reading, so
    // breaking one piece leaves everything to its left readable. Addelay is both an element and
    // its last attribute, hence "Addelay.Addelay" in the messages below.
    return "<GameData><PopUpLvls RateInLvls=\"2_5_9\" ShareInLvls=\"4\"/>"
           "<Coins RateCoins=\"200\" ShareCoins=\"150\"/>"
           "<AdType " + adType + "/>"
           "<Desc RateDesc=\"Rate us\" ShareDesc=\"Share us\"/>"
           "<Addelay " + delay + "/>"
           "<shareLink urlFB=\"https://example.test/share\"/>"
           "<AdIn " + adIn + "/>" + more + "</GameData>";
}

// The result of the parse is not looked at: a text without a GameData root gives a null node, and
// the reading then stops at its first element, as the `<Other/>` case below expects with
// "PopUpLvls: missing".
CommonReading Apply(const std::string& text, PromoConfig& config) {
    pugi::xml_document doc;
    doc.load_string(text.c_str());
    return game::promo::ReadAllCommonXmlData(doc.child("GameData"), config);
}

// The numbers differ from each other and from the defaults, so a value written to the wrong field
// fails here. Note that upldelay ends up in LsAdDelay. The document has no moregames element and
// still counts as complete, so that element is optional.
TEST(CommonDocument, AFullDocumentWritesEveryValue) {
    PromoConfig c;
    const CommonReading r = Apply(CommonDoc(), c);
    EXPECT_TRUE(r.complete);
    EXPECT_TRUE(r.rotationListsRead);
    EXPECT_TRUE(r.adDelaySet);
    EXPECT_FALSE(r.moreGamesRead);
    EXPECT_EQ(c.RatingPopInLevels, (std::vector<int>{2, 5, 9}));
    EXPECT_EQ(c.SharingPopInLevels, (std::vector<int>{4}));
    EXPECT_EQ(c.RateCoins, 200);
    EXPECT_EQ(c.ShareCoins, 150);
    EXPECT_EQ(c.RotationAdsList, (std::vector<int>{2, 1}));
    EXPECT_EQ(c.RotationVideoAdsList, (std::vector<int>{3}));
    EXPECT_EQ(c.RateDesc, "Rate us");
    EXPECT_EQ(c.ShareDesc, "Share us");
    EXPECT_FLOAT_EQ(c.LcAdDelay, 1.5f);
    EXPECT_FLOAT_EQ(c.LfAdDelay, 2);
    EXPECT_FLOAT_EQ(c.PreLfAdDelay, 0.25f);
    EXPECT_FLOAT_EQ(c.LsAdDelay, 3);
    EXPECT_EQ(c.AdDelay, 120);
    EXPECT_EQ(c.ShareUrl, "https://example.test/share");
    EXPECT_EQ(c.AdInPages, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
}

// Each case stops the reading at one point: what came before is written,
// what comes after keeps the defaults.
TEST(CommonDocument, ReadingStopsAtTheFirstMissingOrBadValue) {
    // One broken document and the state it must leave behind. An empty stopLine means that the
    // reading is expected to reach the end.
    struct Case {
        std::string doc;
        std::string stopLine;
        std::vector<int> rotation;          // RotationAdsList afterwards
        std::vector<int> videoRotation;     // RotationVideoAdsList afterwards
        bool rotationListsRead;
        int adDelay;
        std::array<int, 6> pages;
    };
    // The values a fresh PromoConfig holds. Together with the delay of 90 they stand in the table
    // wherever the reading never got that far.
    const std::vector<int> def{1, 2, 3};
    const std::array<int, 6> defPages{1, 0, 0, 4, 0, 6};
    // A list is emptied when its attribute is found and then filled value by value. "2__1" splits
    // into "2", "" and "1": the 2 is stored, the empty second value stops the reading, and {2}
    // remains while the video list keeps {1, 2, 3}. An empty RotationRewardType therefore leaves
    // {}, but a missing one leaves the default. AdInPages is instead overwritten slot by slot:
    // "0_0" turns {1, 0, 0, 4, 0, 6} into {0, 0, 0, 4, 0, 6}. "0_x" gives the same array, because
    // the second slot was 0 already.
    const std::vector<Case> cases = {
        // Before AdType: default lists and positions stay.
        {"<GameData><PopUpLvls RateInLvls=\"2\" ShareInLvls=\"3\"/></GameData>", "Coins: missing", def, def, false, 90, defPages},
        {"<Other/>", "PopUpLvls: missing", def, def, false, 90, defPages},
        {CommonDoc(R"(RotationType="2__1" RotationRewardType="3")"), "AdType.RotationType: value 2 \"\" is not an integer", {2}, def, false, 90, defPages},
        {CommonDoc(R"(RotationType="2_1" RotationRewardType="")"), "AdType.RotationRewardType: value 1 \"\" is not an integer", {2, 1}, {}, false, 90, defPages},
        {CommonDoc(R"(RotationType="2_1")"), "AdType.RotationRewardType: missing", {2, 1}, def, false, 90, defPages},
        {CommonDoc(R"(RotationType=" 2" RotationRewardType="3")"), "AdType.RotationType: value 1 \" 2\" is not an integer", {}, def, false, 90, defPages},
        {CommonDoc(R"(RotationType="+-2" RotationRewardType="3")"), "is not an integer", {}, def, false, 90, defPages},
        {CommonDoc(R"(RotationType="99999999999" RotationRewardType="3")"), "is not an integer", {}, def, false, 90, defPages},
        // After AdType: the lists are in, the delay is not.
        {CommonDoc(R"(RotationType="2_1" RotationRewardType="3")", R"(lcaddelay="1e3" lfaddelay="2" prelfdelay="0" upldelay="3" Addelay="120")"),
         "Addelay.lcaddelay: \"1e3\" is not a decimal number", {2, 1}, {3}, true, 90, defPages},
        {CommonDoc(R"(RotationType="2_1" RotationRewardType="3")", R"(lcaddelay="nan" lfaddelay="2" prelfdelay="0" upldelay="3" Addelay="120")"),
         "is not a decimal number", {2, 1}, {3}, true, 90, defPages},
        {CommonDoc(R"(RotationType="2_1" RotationRewardType="3")", R"(lcaddelay="-1" lfaddelay="2" prelfdelay="0" upldelay="3" Addelay="120")"),
         "Addelay.lcaddelay: -1 is outside", {2, 1}, {3}, true, 90, defPages},
        {CommonDoc(R"(RotationType="2_1" RotationRewardType="3")", R"(lcaddelay="1" lfaddelay="2" prelfdelay="0" upldelay="3" Addelay="1.5")"),
         "Addelay.Addelay: \"1.5\" is not an integer", {2, 1}, {3}, true, 90, defPages},
        // AdIn: the slots past the list keep theirs; past six the reading ends after six.
        {CommonDoc(R"(RotationType="2" RotationRewardType="3")", R"(lcaddelay="1" lfaddelay="2" prelfdelay="0" upldelay="3" Addelay="120")", R"(pages="0_0")"),
         "", {2}, {3}, true, 120, {0, 0, 0, 4, 0, 6}},
        {CommonDoc(R"(RotationType="2" RotationRewardType="3")", R"(lcaddelay="1" lfaddelay="2" prelfdelay="0" upldelay="3" Addelay="120")", R"(pages="1_2_3_4_5_6_7")"),
         "AdIn.pages: more than 6 values", {2}, {3}, true, 120, {1, 2, 3, 4, 5, 6}},
        {CommonDoc(R"(RotationType="2" RotationRewardType="3")", R"(lcaddelay="1" lfaddelay="2" prelfdelay="0" upldelay="3" Addelay="120")", R"(pages="0_x")"),
         "AdIn.pages: value 2 \"x\" is not an integer", {2}, {3}, true, 120, {0, 0, 0, 4, 0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        // Made anew for each case and before the reading, so a line logged by an earlier case
        // cannot satisfy this one.
        engine::LogCapture log;
        PromoConfig config;
        const CommonReading r = Apply(c.doc, config);
        EXPECT_EQ(r.complete, c.stopLine.empty());
        if (!c.stopLine.empty()) {
            EXPECT_TRUE(log.Contains(c.stopLine)) << "no line names " << c.stopLine;
        }
        EXPECT_EQ(config.RotationAdsList, c.rotation);
        EXPECT_EQ(config.RotationVideoAdsList, c.videoRotation);
        EXPECT_EQ(r.rotationListsRead, c.rotationListsRead);
        // Works because no case sends 90 as its own delay: any other value proves that the
        // attribute was reached and stored.
        EXPECT_EQ(r.adDelaySet, c.adDelay != 90);
        EXPECT_EQ(config.AdDelay, c.adDelay);
        EXPECT_EQ(config.AdInPages, c.pages);
    }
}

// Pictures are taken by the numbers that exist, here 1, 3 and 4, and closed up into three entries.
// Targets are then read as 1 to 3, one for each entry, whatever number the picture had. So
// "b.png", which came from mgImgLink3, is paired with "B" from mgLinkto2, and mgLinkto4 is not
// read.
TEST(CommonDocument, MoreGamesSkipsMissingNumbersAndReadsOneTargetPerPicture) {
    PromoConfig c;
    // An entry from before the reading; it must be gone afterwards, which shows that the list is
    // replaced and not added to.
    c.MgImgLinkList = {"old"};
    const CommonReading r =
        Apply(CommonDoc(R"(RotationType="1" RotationRewardType="1")", R"(lcaddelay="1" lfaddelay="1" prelfdelay="1" upldelay="1" Addelay="1")",
                        R"(pages="1")",
                        R"(<moregames mgImgLink1="a.png" mgImgLink3="b.png" mgImgLink4="c.png" mgLinkto1="A" mgLinkto2="B" mgLinkto3="C" mgLinkto4="D"/>)"),
              c);
    EXPECT_TRUE(r.moreGamesRead);
    EXPECT_EQ(c.MgImgLinkList, (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(c.MgLinkToList, (std::vector<std::string>{"A", "B", "C"})) << "targets 1 to 3 only";
    // One picture slot for each link, made by the reading itself before anything is fetched.
    EXPECT_EQ(c.MgImgList.size(), 3u);

    // An element without any links still replaces the old list, leaving both lists empty.
    PromoConfig empty;
    empty.MgImgLinkList = {"old"};
    Apply(CommonDoc(R"(RotationType="1" RotationRewardType="1")", R"(lcaddelay="1" lfaddelay="1" prelfdelay="1" upldelay="1" Addelay="1")",
                    R"(pages="1")", "<moregames/>"),
          empty);
    EXPECT_TRUE(empty.MgImgLinkList.empty());
    EXPECT_TRUE(empty.MgImgList.empty());
}

TEST(CommonDocument, IsFoundMGLinkFindsAnotherEntryWithThePictureAlreadyPresent) {
    PromoConfig c;
    c.MgImgLinkList = {"a", "b", "a", "a"};
    // Four empty slots, parallel to the links. A match needs the same link and a filled slot, so
    // nothing can be found until slot 3 gets its picture below.
    c.MgImgList.assign(4, nullptr);
    EXPECT_EQ(game::promo::IsFoundMGLink(c, 2), -1) << "entry 0 has the link but no picture yet";
    c.MgImgList[3] = std::make_shared<engine::Picture>();
    EXPECT_EQ(game::promo::IsFoundMGLink(c, 0), 3);
    // Entry 3 is the only one with a picture, so without the check against itself it would be told
    // to copy its own slot. The last two calls are one past each end of the list and must give -1
    // as well.
    EXPECT_EQ(game::promo::IsFoundMGLink(c, 3), -1) << "never itself";
    EXPECT_EQ(game::promo::IsFoundMGLink(c, 1), -1);
    EXPECT_EQ(game::promo::IsFoundMGLink(c, 4), -1);
    EXPECT_EQ(game::promo::IsFoundMGLink(c, -1), -1);
}

// ---- Reading the category document -----------------------------------------

TEST(CategoryDocument, TheApplicationsElementElseCommonElseNothing) {
    // The element is named after the application's id. Its values differ from those of the common
    // element, so the picture name alone tells which one was read.
    const std::string app = R"(<com.test.app mimg="app.png" linkto="L1" MgLink="M1" exitLink="E1"/>)";
    const std::string common = R"(<common mimg="common.png" linkto="L2" MgLink="M2" exitLink="E2"/>)";
    struct Case {
        std::string doc;
        bool applied;
        const char* picture;
        const char* line;
    };
    // In the first document the common element comes first and still loses, so the name decides
    // and not the position. The fourth has no MgLink: "half.png" was stored before the reading
    // stopped there, so a false result does not mean that the config is untouched. The last has no
    // games root, and the reader gets a null node.
    const std::vector<Case> cases = {
        {"<games>" + common + app + "</games>", true, "app.png", "---------- found"},
        {"<games>" + common + "</games>", true, "common.png", "not found"},
        {"<games><other mimg=\"x\" linkto=\"x\" MgLink=\"x\" exitLink=\"x\"/></games>", false, "", "category document: common: missing"},
        {"<games><common mimg=\"half.png\" linkto=\"L\"/></games>", false, "half.png", "category document: common.MgLink: missing"},
        {"<GameData/>", false, "", "not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        engine::LogCapture log;
        pugi::xml_document doc;
        doc.load_string(c.doc.c_str());
        PromoConfig config;
        EXPECT_EQ(game::promo::ReadMenuAdXmlData(doc.child("games"), "com.test.app", config), c.applied);
        EXPECT_EQ(config.MenuAdImgLink, c.picture);
        EXPECT_TRUE(log.Contains(c.line));
    }
}

// ---- promo.json -----------------------------------------------------------

TEST(PromoData, CategoryPicksTheDocumentBesideTheCommonOne) {
    // Only the last part of the path changes; scheme, host and folder stay, for http and file URLs
    // alike.
    EXPECT_EQ(game::CategoryDocumentUrl("https://h.test/cfg/allcomman.xml", game::GameCategory::Other),
              "https://h.test/cfg/Innovative.xml");
    EXPECT_EQ(game::CategoryDocumentUrl("file:///a/promo/allcomman.xml", game::GameCategory::Racing),
              "file:///a/promo/Racing.xml");
    EXPECT_EQ(game::CategoryDocumentUrl("https://h.test/cfg/x.xml", static_cast<game::GameCategory>(8)), "");
    EXPECT_EQ(game::CategoryDocumentUrl("https://", game::GameCategory::Racing), "");
}

class PromoDataTest : public test::DataFixture {};

TEST_F(PromoDataTest, TheShippedFilePointsAtThePackagedDocuments) {
    ASSERT_EQ(LoadError(), "");
    const game::PromoData d = game::LoadPromoData(kAssets);
    EXPECT_EQ(d.AllCommonUrl, "file://" + d.packagedFolder + "/allcomman.xml");
    EXPECT_TRUE(std::filesystem::exists(d.packagedFolder + "/allcomman.xml"));
    EXPECT_TRUE(std::filesystem::exists(d.packagedFolder + "/" +
                                        game::CategoryDocumentFile(d.Game_Category)));
    EXPECT_GT(d.WelcomeGiftReward, 0);
}

TEST_F(PromoDataTest, BadValuesNameTheFileTheFieldAndTheProblem) {
    using nlohmann::json;
    struct Case {
        std::function<void(json&)> change;
        const char* message;
    };
    const std::vector<Case> cases = {
        {[](json& j) { j["AllCommonUrl"] = "ftp://h/x.xml"; }, "promo.json: AllCommonUrl: must be an http:// or https:// URL or \"file:promo/<file>\""},
        {[](json& j) { j["AllCommonUrl"] = "file:///etc/passwd"; }, "promo.json: AllCommonUrl: must be an http:// or https:// URL or"},
        {[](json& j) { j["AllCommonUrl"] = "file:promo/../levels.json"; }, "promo.json: AllCommonUrl: must name one file of the promo folder"},
        {[](json& j) { j["AllCommonUrl"] = "file:promo/"; }, "promo.json: AllCommonUrl: must name one file of the promo folder"},
        {[](json& j) { j["AllCommonUrl"] = ""; }, "promo.json: AllCommonUrl: must not be empty"},
        {[](json& j) { j["Game_Category"] = 3; }, "promo.json: Game_Category: must be a text"},
        {[](json& j) { j["Game_Category"] = "racing"; }, "promo.json: Game_Category: must be one of Driving"},
        {[](json& j) { j["ApplicationId"] = "com.a b"; }, "promo.json: ApplicationId: holds a space or a control character"},
        {[](json& j) { j.erase("bannerId"); }, "promo.json: bannerId: missing"},
        {[](json& j) { j["LcAdDelay"] = -0.5; }, "promo.json: LcAdDelay: -0.5 is outside"},
        {[](json& j) { j["LfAdDelay"] = "1"; }, "promo.json: LfAdDelay: must be a number"},
        {[](json& j) { j["WelcomeGiftReward"] = 2.5; }, "promo.json: WelcomeGiftReward: must be a whole number"},
        {[](json& j) { j["RewardToWatchAnotherVideo"] = 2000000; }, "promo.json: RewardToWatchAnotherVideo: 2000000 is outside"},
        {[](json& j) { j["PrivacyPolicyUrl"] = "javascript:alert(1)"; }, "promo.json: PrivacyPolicyUrl: must be an http:// or https:// URL"},
        {[](json& j) { j["Extra"] = 1; }, "promo.json: Extra: unknown field"},
    };
    for (const Case& c : cases) {
        // Puts the good file back first; otherwise the bad value of an earlier case could be the
        // one reported.
        Reset("promo.json");
        Edit("promo.json", c.change);
        const std::string error = LoadError();
        // rfind with position 0 matches only at the start, so the expected text is a prefix and
        // the rest of the message, such as the allowed range, is left free.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error << "\nwanted: " << c.message;
    }
}

// ---- Fetching -------------------------------------------------------------

// Serves documents and pictures; counts the requests per path. Handlers that
// hang or trickle stop as soon as the server is released.
class Server {
public:
    // A single pattern catches every GET, and the path is looked up in routes_ when the request
    // comes in. Tests can therefore add or replace routes while the server is already running.
    Server() {
        server_.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::function<void(httplib::Response&)> handler;
            {
                // The handler is copied under the lock and called after it is let go. Hang and
                // Trickle lock the same mutex in WaitForRelease, so calling them from inside this
                // block would lock it twice on one thread.
                std::lock_guard lock(mutex_);
                // Counted before the lookup, so a request for a path with no route is seen by Hits
                // too.
                ++hits_[req.path];
                const auto it = routes_.find(req.path);
                if (it == routes_.end()) {
                    res.status = 404;
                    return;
                }
                handler = it->second;
            }
            handler(res);
        });
        // Binding happens here and not in the thread, so port_ is set before any test can ask for
        // a Url.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the server runs would be lost and the join would hang.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Release comes first so that a handler still waiting returns at once; otherwise the join
    // could last as long as Hang's 30 s. The thread must be joined before the members go, since
    // its handlers use the mutex and the maps.
    ~Server() {
        Release();
        server_.stop();
        thread_.join();
    }
    // The body is moved into the handler and kept with it, but `type` is kept as a bare pointer,
    // so pass a string literal or something that outlives the server.
    void Serve(const std::string& path, std::string body, const char* type = "text/xml") {
        Route(path, [body = std::move(body), type](httplib::Response& res) { res.set_content(body, type); });
    }
    // A second call for the same path replaces the first handler; the menu picture test uses this
    // to serve a new /Racing.xml for each case.
    void Route(const std::string& path, std::function<void(httplib::Response&)> handler) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(handler);
    }
    // The wait is ten times the 3 s total limit of kQuick, so the client has to give up first. It
    // is bounded all the same, in case nobody calls Release.
    void Hang(const std::string& path) {
        Route(path, [this](httplib::Response& res) {
            WaitForRelease(std::chrono::seconds(30));
            res.set_content("late", "text/plain");
        });
    }
    // Sends one byte each 300 ms, about 3 bytes a second against the 100 that kQuick asks for. The
    // connection is never silent for long, yet all 200 bytes would take 60 s, so only a limit on
    // speed or on total time can end the fetch early.
    void Trickle(const std::string& path) {
        Route(path, [this](httplib::Response& res) {
            res.set_chunked_content_provider("text/xml", [this](size_t offset, httplib::DataSink& sink) {
                if (offset >= 200 || WaitForRelease(std::chrono::milliseconds(300))) {
                    sink.done();
                    return true;
                }
                return sink.write("<", 1);
            });
        });
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // A path that was never requested gets an entry of 0 from operator[], which is why this method
    // cannot be const.
    int Hits(const std::string& path) {
        std::lock_guard lock(mutex_);
        return hits_[path];
    }
    // Final: released_ is not set back, so later waits return at once too.
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }

private:
    // True when released, false when the time ran out. The predicate is checked before waiting, so
    // a release that came earlier is not missed, and the mutex is free during the wait, so other
    // requests go on.
    bool WaitForRelease(std::chrono::milliseconds time) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, time, [this] { return released_; });
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    // Guards released_, routes_ and hits_, which the test's thread and the server's threads both
    // use.
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
    std::map<std::string, std::function<void(httplib::Response&)>> routes_;
    std::map<std::string, int> hits_;
};

const std::string kPng = ReadFile(kAssets + "/promo/more_games.png");

// Short limits, so the hanging and trickling cases end within a few seconds.
constexpr game::promo::FetchLimits kQuick{.connectTimeout = 1, .totalTimeout = 3, .lowSpeedBytes = 100, .lowSpeedSeconds = 1};

// Fetches as the manager does in a headless run: finished downloads are
// handed over at each frame boundary and polled.
struct Fetch {
    // The whole fetch runs inside the constructor, so a test only looks at the outcome. The loop
    // gives up after 50 frames without reporting it, which is why the tests check docs.Done()
    // themselves.
    explicit Fetch(std::string commonUrl, std::string categoryUrl, bool reachable = true) {
        data.AllCommonUrl = std::move(commonUrl);
        data.ApplicationId = "com.test.app";
        // The real promo folder, needed for the packaged documents; a file URL outside it, such as
        // /etc/hostname in the table below, must still fail.
        data.packagedFolder = game::LoadPromoData(kAssets).packagedFolder;
        config = game::promo::InitialPromoConfig(data);
        // Has to follow InitialPromoConfig, whose result replaces the whole config. It lets a test
        // choose the category document independently of the common one; an empty URL leaves that
        // document out.
        config.MenuAdUrl = std::move(categoryUrl);
        docs.Start(data, config, downloads, reachable, kQuick);
        for (int frame = 0; frame < 50 && !docs.Done(); ++frame) {
            downloads.Deliver(true);
            const game::promo::DocumentEvents e = docs.Poll(config, shell);
            // The events of one poll are gone with the next, so they are gathered here. Pictures
            // and URLs are added up and not just flagged, so an event sent twice shows as 2.
            rotationListsRead |= e.rotationListsRead;
            menuAdPictures += e.menuAdPictureArrived;
            dummyUrls += e.dummyUrlsReady;
            // The number is the length of the strip to build. The flag is handed to the later
            // polls through `shell`, telling them that the strip exists.
            if (e.createMGList > 0) {
                mgList = e.createMGList;
                shell.IsCreatedMGList = true;
            }
        }
    }
    // Members are destroyed from the bottom up, so docs goes before the downloads it was started
    // with, and the log is still capturing while they end.
    engine::LogCapture log;
    game::PromoData data;
    PromoConfig config;
    engine::Downloads downloads;
    game::promo::PromoDocuments docs;
    game::promo::ShellState shell;
    bool rotationListsRead = false;
    int menuAdPictures = 0, dummyUrls = 0, mgList = 0;
};

// Links resolve against the document that holds them: "menu.png" in /cfg/Racing.xml becomes
// /cfg/menu.png, and "pic/a.png" becomes /cfg/pic/a.png. A link resolved against the server's root
// would get a 404.
TEST(FetchDocuments, ServedDocumentsApplyAndTheirRelativeLinksReachTheSameServer) {
    Server s;
    s.Serve("/cfg/allcomman.xml",
            CommonDoc(R"(RotationType="2_1" RotationRewardType="3")",
                      R"(lcaddelay="1" lfaddelay="1" prelfdelay="1" upldelay="1" Addelay="0")", R"(pages="1")",
                      R"(<moregames mgImgLink1="pic/a.png" mgImgLink2="pic/b.png" mgImgLink3="pic/a.png" mgLinkto1="A" mgLinkto2="B" mgLinkto3="C"/>)"));
    s.Serve("/cfg/Racing.xml", R"(<games><common mimg="menu.png" linkto="L" MgLink="M" exitLink="E"/></games>)");
    s.Serve("/cfg/menu.png", kPng, "image/png");
    s.Serve("/cfg/pic/a.png", kPng, "image/png");
    s.Serve("/cfg/pic/b.png", kPng, "image/png");
    Fetch f(s.Url("/cfg/allcomman.xml"), s.Url("/cfg/Racing.xml"));
    ASSERT_TRUE(f.docs.Done());
    EXPECT_TRUE(f.rotationListsRead);
    EXPECT_EQ(f.config.RotationAdsList, (std::vector<int>{2, 1}));
    EXPECT_EQ(f.config.AdDelay, 0);
    EXPECT_EQ(f.dummyUrls, 1);
    EXPECT_EQ(f.config.ExitLink, "E");
    ASSERT_EQ(f.menuAdPictures, 1);
    ASSERT_TRUE(f.config.menuAdImg);
    EXPECT_EQ(f.config.menuAdImg->width, 256);
    EXPECT_TRUE(f.log.Contains("---------- OpenMenuScene from XML Reader is Menuloaded=False"));
    ASSERT_EQ(f.config.MgImgList.size(), 3u);
    for (const auto& p : f.config.MgImgList) EXPECT_TRUE(p && p->IsValid());
    // Compares the pointers, so both entries must share one picture, not hold two equal ones.
    EXPECT_EQ(f.config.MgImgList[2], f.config.MgImgList[0]) << "the third entry takes the first one's picture";
    EXPECT_EQ(s.Hits("/cfg/pic/a.png"), 1) << "a picture link used twice is fetched once";
    EXPECT_EQ(f.mgList, 3);
    // One past the last of the three entries: the chain of pictures has run to its end.
    EXPECT_EQ(f.docs.NextMGIndex(), 3);
    EXPECT_TRUE(f.log.Contains("------------------------XML Reader Start"));
    EXPECT_TRUE(f.log.Contains("------------------------MenuAdXML Reader Start"));
}

// The first picture has target "A" and is fetched. The second entry has no target, so the chain
// ends before b.png is asked for, and the event that builds the strip never comes. b.png has no
// route here, but a request for it would still be counted.
TEST(FetchDocuments, FewerLinkTargetsThanPicturesStopTheChainAndBuildNoStrip) {
    Server s;
    s.Serve("/allcomman.xml",
            CommonDoc(R"(RotationType="1" RotationRewardType="1")",
                      R"(lcaddelay="1" lfaddelay="1" prelfdelay="1" upldelay="1" Addelay="1")", R"(pages="1")",
                      R"(<moregames mgImgLink1="a.png" mgImgLink2="b.png" mgImgLink3="c.png" mgLinkto1="A"/>)"));
    s.Serve("/a.png", kPng, "image/png");
    Fetch f(s.Url("/allcomman.xml"), "");
    EXPECT_TRUE(f.docs.Done());
    EXPECT_EQ(s.Hits("/a.png"), 1);
    EXPECT_EQ(s.Hits("/b.png"), 0);
    EXPECT_EQ(f.mgList, 0);
}

// Whatever goes wrong, the defaults stay, one line says so and the fetching ends.
TEST(FetchDocuments, ADocumentThatCannotBeReadLeavesTheDefaults) {
    Server s;
    s.Hang("/hang.xml");
    s.Trickle("/trickle.xml");
    // 10 MiB of blanks inside an otherwise good document, so its size is the only thing wrong with
    // it.
    s.Serve("/big.xml", "<GameData>" + std::string(10 << 20, ' ') + "</GameData>");
    s.Route("/loop.xml", [](httplib::Response& res) { res.set_redirect("/loop.xml"); });
    s.Serve("/broken.xml", "<GameData><PopUpLvls RateInLvls=\"2\"");
    s.Serve("/picture.xml", kPng, "image/png");
    httplib::Server closed;  // a port nobody listens on any more
    const int closedPort = closed.bind_to_any_port("127.0.0.1");
    closed.stop();
    struct Case {
        std::string url;
        const char* line;
    };
    // Two kinds of failure with a line each: the first text when no usable answer arrives, "Error
    // loading" when the bytes arrive but are not XML, as with the cut-off document and the PNG.
    const std::vector<Case> cases = {
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/allcomman.xml", "---------- error DoSomething"},
        {s.Url("/hang.xml"), "---------- error DoSomething"},
        {s.Url("/trickle.xml"), "---------- error DoSomething"},
        {s.Url("/big.xml"), "---------- error DoSomething"},
        {s.Url("/loop.xml"), "---------- error DoSomething"},
        {s.Url("/missing.xml"), "---------- error DoSomething"},
        {s.Url("/broken.xml"), "----------------Error loading :\n"},
        {s.Url("/picture.xml"), "----------------Error loading :\n"},
        {"file:///etc/hostname", "---------- error DoSomething"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto start = std::chrono::steady_clock::now();
        // The same URL serves as common and as category document, so each case goes through both
        // readers, and the line is expected twice.
        Fetch f(c.url, c.url);
        EXPECT_TRUE(f.docs.Done());
        // Even one after the other, two fetches of at most 3 s each stay below this, while a
        // single wait for Hang's 30 s would not.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "bounded by the limits";
        EXPECT_EQ(f.log.Count(c.line), 2) << "one line per document";
        EXPECT_FALSE(f.rotationListsRead);
        EXPECT_EQ(f.config.RotationAdsList, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(f.config.AdDelay, 90);
        EXPECT_EQ(f.config.AdInPages, (std::array<int, 6>{1, 0, 0, 4, 0, 6}));
        EXPECT_EQ(f.menuAdPictures, 0);
        EXPECT_EQ(f.dummyUrls, 0);
    }
}

TEST(FetchDocuments, ABadMenuPictureIsLoggedAndLeavesNoPicture) {
    Server s;
    s.Serve("/not-a-picture.png", "<html>nope</html>", "image/png");
    s.Serve("/huge.png", std::string(9 << 20, 'x'), "image/png");
    // MIMG is a placeholder for the link of each case. The search is case-sensitive, so it skips
    // the attribute name mimg and finds the value.
    const std::string category = R"(<games><common mimg="MIMG" linkto="L" MgLink="M" exitLink="E"/></games>)";
    struct Case {
        std::string mimg;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"not-a-picture.png", "menuAd not loaded="},
        {"huge.png", "menuAd not loaded="},
        // A link in a document from the network never reads a local file.
        {"file://" + kAssets + "/promo/menu_ad.png", "menuAd not loaded="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mimg);
        std::string doc = category;
        doc.replace(doc.find("MIMG"), 4, c.mimg);
        s.Serve("/Racing.xml", doc);
        // Without a common document, only the category document and its picture are fetched.
        Fetch f("", s.Url("/Racing.xml"));
        EXPECT_TRUE(f.docs.Done());
        // The document itself was read in full, so its links are announced as usual; only the
        // picture is missing.
        EXPECT_EQ(f.dummyUrls, 1);
        EXPECT_EQ(f.log.Count(c.reason), 1);
        EXPECT_EQ(f.menuAdPictures, 0);
        EXPECT_FALSE(f.config.menuAdImg);
    }
}

TEST(FetchDocuments, ThePackagedDocumentsArriveWithTheirPicture) {
    const game::PromoData shipped = game::LoadPromoData(kAssets);
    const PromoConfig initial = game::promo::InitialPromoConfig(shipped);
    Fetch f(initial.AllCommonUrl, initial.MenuAdUrl);
    EXPECT_TRUE(f.docs.Done());
    EXPECT_TRUE(f.rotationListsRead);
    EXPECT_EQ(f.log.Count("---------- error DoSomething"), 0);
    // Lines about a value that stopped the reading contain "document: ", as in "category document:
    // common: missing", so none of them means that neither document was cut short.
    EXPECT_EQ(f.log.Count("document: "), 0) << "the shipped documents read in full";
    ASSERT_TRUE(f.config.menuAdImg);
    EXPECT_EQ(f.config.menuAdImg->width, 640);
    // A chain that stopped early would leave mgList at 0 while the list still has its slots, so
    // equality shows that it reached the end.
    EXPECT_EQ(f.mgList, static_cast<int>(f.config.MgImgList.size()));
    for (const auto& p : f.config.MgImgList) EXPECT_TRUE(p && p->IsValid());
}

// A packaged document may point at a picture beside it, but not out of its folder.
TEST(FetchDocuments, APackagedDocumentsLinksStayInsideThePackagedFolder) {
    // The process id keeps test runs at the same time out of each other's folders. The packaged
    // folder is root/promo, which puts outside.png just one step above it.
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("motobrawl-promo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "promo");
    // The temporary stream is closed at the end of the statement, so the bytes are written out
    // before anything reads the file.
    std::ofstream(root / "outside.png", std::ios::binary) << kPng;
    std::ofstream(root / "promo" / "inside.png", std::ios::binary) << kPng;
    for (const char* link : {"inside.png", "../outside.png", "file://OUT"}) {
        SCOPED_TRACE(link);
        std::string mimg = link;
        if (mimg == "file://OUT") mimg = "file://" + (root / "outside.png").string();
        std::ofstream(root / "promo" / "Racing.xml")
            << "<games><common mimg=\"" << mimg << "\" linkto=\"L\" MgLink=\"M\" exitLink=\"E\"/></games>";
        engine::LogCapture log;
        // Set up by hand because Fetch always takes the shipped promo folder, while this test
        // needs its own.
        game::PromoData data;
        data.packagedFolder = (root / "promo").string();
        PromoConfig config;
        config.AllCommonUrl = "";
        config.MenuAdUrl = "file://" + data.packagedFolder + "/Racing.xml";
        engine::Downloads downloads;
        game::promo::PromoDocuments docs;
        docs.Start(data, config, downloads, true, kQuick);
        for (int frame = 0; frame < 10 && !docs.Done(); ++frame) {
            downloads.Deliver(true);
            docs.Poll(config, {});
        }
        EXPECT_TRUE(docs.Done());
        // Only the link beside the document yields a picture. Both ways out, the relative one and
        // the absolute one, leave none and log one line each.
        EXPECT_EQ(static_cast<bool>(config.menuAdImg), mimg == "inside.png");
        EXPECT_EQ(log.Count("menuAd not loaded="), mimg == "inside.png" ? 0 : 1);
    }
    // Reached even when a check fails, because the loop uses only EXPECT and no ASSERT, which
    // would return early.
    std::filesystem::remove_all(root);
}

TEST(FetchDocuments, OfflineNothingIsFetched) {
    Server s;
    s.Serve("/allcomman.xml", CommonDoc());
    Fetch f(s.Url("/allcomman.xml"), s.Url("/Racing.xml"), /*reachable=*/false);
    EXPECT_TRUE(f.docs.Done());
    // One line for each of the two documents. The common one is really being served, so the 0 hits
    // below show that no request was sent, not that one failed.
    EXPECT_EQ(f.log.Count("No Internet Connection to get XML data"), 2);
    EXPECT_EQ(s.Hits("/allcomman.xml"), 0);
    EXPECT_EQ(f.config.RotationAdsList, (std::vector<int>{1, 2, 3}));
}

}  // namespace
