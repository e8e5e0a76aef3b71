// Planning the user's side of `orvelt count`: which settings-menu picks lead
// from the tool's defaults to the settings asked for on the command line.
//
// The settings menu has no direct entry for a value: each pick of a digit item
// counts that setting down by one and wraps around, and lowering the matrix
// decimals drags the value decimals along (value decimals <= matrix decimals
// - 3 always holds). ApplyMenuPick is that rule as the command sees it (the
// plug-in has its own, in tool/menu.cpp); the planner searches over it, and
// the tests play each plan through the real plug-in and compare the menu it
// shows last, so a plan reaches only what the real menu reaches.
#ifndef ORVELT_COUNT_MENU_PLAN_H
#define ORVELT_COUNT_MENU_PLAN_H

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/responses.h"
#include "hostsim/hostsim.h"

namespace orvelt {

// The range of a setting and its default, as the tool has them. The option
// parser, its help text and the planner all read these.
struct SettingRange {
    int low, high;
    int fallback;  // the tool's default
    bool Holds(int value) const { return value >= low && value <= high; }
    int Size() const { return high - low + 1; }
};
constexpr SettingRange kValueDigits = {0, 11, 3};
constexpr SettingRange kMatrixDigits = {3, 14, 14};
// The tool keeps value decimals at most matrix decimals minus this.
constexpr int kDigitsBelowMatrix = 3;

struct ToolSettings {
    int use_z = 0;                               // 0 or 1
    int val_digits = kValueDigits.fallback;      // kValueDigits
    int mtx_digits = kMatrixDigits.fallback;     // kMatrixDigits
    bool operator==(const ToolSettings& o) const {
        return use_z == o.use_z && val_digits == o.val_digits && mtx_digits == o.mtx_digits;
    }
};

// The core's settings are process globals (core/settings.h), which its
// rounding and grouping read: set them to `s` for one computation done as
// the tool does it, and put back what was there.
class CoreSettings {
public:
    explicit CoreSettings(const ToolSettings& s);
    ~CoreSettings();
    CoreSettings(const CoreSettings&) = delete;
    CoreSettings& operator=(const CoreSettings&) = delete;

private:
    int use_z_, val_, mtx_;
};

// The settings after one pick of item `pick` (kPickZ .. kPickMatrixDigits).
ToolSettings ApplyMenuPick(ToolSettings s, int pick);

// Settings asked for that the menu cannot be set to.
struct SettingsError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// "--digits must be from 0 to 11, not 12" for a value outside the range;
// empty for one inside.
std::string OutOfRange(const std::string& option, int value, const SettingRange& range);

// The settings the command asks for. Value decimals not given follow the
// menu's own rule: the default 3, lowered to mtx_digits - 3 when the matrix
// decimals leave no room for it.
// Throws SettingsError with a message fit for the user when out of range or when
// the value decimals exceed matrix decimals - 3.
ToolSettings RequestedSettings(bool use_z, std::optional<int> val_digits, int mtx_digits);

// The shortest sequence of picks from the defaults (0, 3, 14) to `wanted`;
// among equally short ones, the first in item order. Empty for the defaults.
std::vector<int> PlanMenuPicks(const ToolSettings& wanted);

// The whole scripted user of a count: the planned picks, "OK", a selection of
// every object of the part, and leaving the menu (answer 2).
std::vector<hostsim::ScriptStep> CountScript(const ToolSettings& wanted);

// The same user, selecting only `tags`, in this order.
std::vector<hostsim::ScriptStep> CountScript(const ToolSettings& wanted, const std::vector<int>& tags);

}  // namespace orvelt

#endif
