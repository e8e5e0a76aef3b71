// The menu picks `orvelt count` plans for the asked settings, proved by
// running them through the real plug-in: the menu shown last (after the
// count) must show exactly the asked settings, and the report must use them.
#include <gtest/gtest.h>

#include "../support/plugin_fixture.h"
#include "count/menu_plan.h"

using namespace fixture;
using orvelt::ToolSettings;

namespace {

std::vector<int> Repeat(int pick, int times) { return std::vector<int>(times, pick); }

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(CountPlan, PicksReachTheAskedSettings) {
    struct Case {
        bool use_z;
        std::optional<int> digits;
        int matrix_digits;
        ToolSettings settings;     // what the tool must end up with
        std::vector<int> picks;    // the shortest way there
    };
    const Case cases[] = {
        {false, std::nullopt, 14, {0, 3, 14}, {}},
        {true, std::nullopt, 14, {1, 3, 14}, {5}},
        {false, 2, 14, {0, 2, 14}, {6}},
        {false, 0, 14, {0, 0, 14}, Repeat(6, 3)},
        {false, 11, 14, {0, 11, 14}, Repeat(6, 4)},             // 3 2 1 0 11
        {false, 5, 14, {0, 5, 14}, Repeat(6, 10)},              // ... 0 11 10 ... 5
        {false, 3, 6, {0, 3, 6}, Repeat(7, 8)},
        {false, std::nullopt, 3, {0, 0, 3}, Repeat(7, 11)},             // the value decimals follow down
        {false, 0, 3, {0, 0, 3}, Repeat(7, 11)},
        {false, 9, 12, {0, 9, 12}, Join(Repeat(6, 4), Repeat(7, 2))},  // 11, then dragged to 10 and 9
        {true, 2, 6, {1, 2, 6}, {}},                            // length checked below
    };
    for (const Case& c : cases) {
        std::string name = std::string(c.use_z ? "Z on, " : "Z off, ") +
                           (c.digits ? std::to_string(*c.digits) : "-") + " / " +
                           std::to_string(c.matrix_digits);
        ToolSettings wanted = orvelt::RequestedSettings(c.use_z, c.digits, c.matrix_digits);
        EXPECT_TRUE(wanted == c.settings) << name;
        std::vector<int> picks = orvelt::PlanMenuPicks(wanted);
        if (!c.picks.empty() || c.settings == ToolSettings()) {
            EXPECT_EQ(picks, c.picks) << name;
        } else {
            EXPECT_EQ(picks.size(), 10u) << name;  // Z, one value pick, eight matrix picks, in some order
        }

        hostsim::Record r = Play(MakeSession(CounterboredHoles(), orvelt::CountScript(wanted)));
        ASSERT_EQ(r.menus.size(), picks.size() + 2) << name;
        EXPECT_EQ(r.menus.back().items, MenuItems(c.settings.use_z, c.settings.val_digits, c.settings.mtx_digits))
            << name;
        EXPECT_EQ(r.menus.back().answer, 2) << name;
        ASSERT_EQ(r.dialogs.size(), 1u) << name;
        EXPECT_EQ(r.dialogs[0].count, 8) << name;
        // The diameters are printed with the asked value decimals.
        std::string d = c.settings.val_digits == 0 ? "5" : "5." + std::string(c.settings.val_digits, '0');
        EXPECT_NE(r.listing.find(TXT_DIAMETER " " + d + " "), std::string::npos) << name;
        EXPECT_EQ(r.listing.find("Z ") != std::string::npos, c.use_z) << name;
        EXPECT_TRUE(r.audit.empty()) << name;
    }
}

TEST(CountPlan, ImpossibleRequestsAreRefused) {
    struct Case { int digits, matrix_digits; const char* says; };
    const Case cases[] = {
        {12, 14, "--digits must be from 0 to 11"},
        {3, 2, "--matrix-digits must be from 3 to 14"},
        {3, 15, "--matrix-digits must be from 3 to 14"},
        {4, 6, "--digits 4 needs --matrix-digits 7 or more"},
        {11, 3, "--digits 11 needs --matrix-digits 14 or more"},
    };
    for (const Case& c : cases) {
        try {
            orvelt::RequestedSettings(false, c.digits, c.matrix_digits);
            ADD_FAILURE() << c.digits << " / " << c.matrix_digits << " accepted";
        } catch (const orvelt::SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// The planner only ever uses the menu's own rule, so every state it can
// reach is one the real menu reaches: all 2 x 12 x 12 settings that keep
// value decimals <= matrix decimals - 3 are reachable, and none other.
TEST(CountPlan, EveryValidSettingIsReachable) {
    int reachable = 0;
    for (int z = 0; z <= 1; ++z)
        for (int v = 0; v <= 11; ++v)
            for (int m = 3; m <= 14; ++m) {
                ToolSettings s{z, v, m};
                bool valid = v <= m - 3;
                try {
                    orvelt::PlanMenuPicks(s);
                    ++reachable;
                    EXPECT_TRUE(valid) << z << " " << v << " " << m;
                } catch (const orvelt::SettingsError&) {
                    EXPECT_FALSE(valid) << z << " " << v << " " << m;
                }
            }
    EXPECT_EQ(reachable, 2 * 78);  // 1 + 2 + ... + 12 value settings over the 12 matrix settings
}
