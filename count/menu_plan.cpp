/*
 * Turns the requested settings into the scripted steps that set them in the tool's menu.
 * RequestedSettings checks the command's options, PlanMenuPicks searches for a path of picks using
 * ApplyMenuPick as its only transition rule, and CountScript wraps that path in the steps of a
 * whole session. CoreSettings stands apart: it swaps the core's global settings for the length of
 * a scope.
 */
#include "count/menu_plan.h"

#include <algorithm>
#include <deque>

#include "core/settings.h"

namespace orvelt {

// The initialisers save the globals before the body overwrites them. Nested objects must end in
// reverse order of creation, or an older value is put back last.
CoreSettings::CoreSettings(const ToolSettings& s) : use_z_(i_use_z), val_(i_val_digits), mtx_(i_mtx_digits) {
    i_use_z = s.use_z;
    i_val_digits = s.val_digits;
    i_mtx_digits = s.mtx_digits;
}

CoreSettings::~CoreSettings() {
    i_use_z = use_z_;
    i_val_digits = val_;
    i_mtx_digits = mtx_;
}

ToolSettings ApplyMenuPick(ToolSettings s, int pick) {
    switch (pick) {
    case kPickZ:
        s.use_z = s.use_z >= 1 ? 0 : 1;
        break;
    case kPickValueDigits:
        // Wrapping from 0 to 11 also resets the matrix decimals to 14, since 11 needs at least 14
        // beside it.
        if (s.val_digits > kValueDigits.low) {
            --s.val_digits;
        } else {
            s.val_digits = kValueDigits.high;
            s.mtx_digits = kMatrixDigits.high;
        }
        break;
    case kPickMatrixDigits:
        if (s.mtx_digits > kMatrixDigits.low) {
            --s.mtx_digits;
            // From 11 and 14, one pick gives 13 and drags the value decimals to 10. The lowest
            // matrix setting, 3, still leaves 0, so the result stays in range.
            if (s.mtx_digits - kDigitsBelowMatrix < s.val_digits) s.val_digits = s.mtx_digits - kDigitsBelowMatrix;
        } else {
            s.mtx_digits = kMatrixDigits.high;
        }
        break;
    default:
        break;
    }
    return s;
}

std::string OutOfRange(const std::string& option, int value, const SettingRange& range) {
    if (range.Holds(value)) return std::string();
    return option + " must be from " + std::to_string(range.low) + " to " + std::to_string(range.high) + ", not " +
           std::to_string(value);
}

ToolSettings RequestedSettings(bool use_z, std::optional<int> val_digits, int mtx_digits) {
    // Matrix decimals are checked first, so their message wins when both options are wrong. The
    // subtraction below also relies on it: at 3 or more it cannot go negative.
    std::string wrong = OutOfRange("--matrix-digits", mtx_digits, kMatrixDigits);
    if (wrong.empty() && val_digits) wrong = OutOfRange("--digits", *val_digits, kValueDigits);
    if (!wrong.empty()) throw SettingsError(wrong);
    ToolSettings s;
    s.use_z = use_z ? 1 : 0;
    s.mtx_digits = mtx_digits;
    if (!val_digits) {
        // With 5 matrix decimals this gives min(3, 2) = 2.
        s.val_digits = std::min(kValueDigits.fallback, mtx_digits - kDigitsBelowMatrix);
    } else if (*val_digits > mtx_digits - kDigitsBelowMatrix) {
        throw SettingsError("--digits " + std::to_string(*val_digits) + " needs --matrix-digits " +
                        std::to_string(*val_digits + kDigitsBelowMatrix) +
                        " or more: the tool keeps value decimals at most matrix decimals - 3 "
                        "(asked: --matrix-digits " + std::to_string(mtx_digits) + ")");
    } else {
        s.val_digits = *val_digits;
    }
    return s;
}

namespace {

// Numbers the states without gaps, matrix decimals running fastest: the defaults 0, 3, 14 give (0
// * 12 + 3) * 12 + 11 = 47. Values out of range would index outside the planner's vectors, so
// callers check them first.
int StateIndex(const ToolSettings& s) {
    return (s.use_z * kValueDigits.Size() + s.val_digits - kValueDigits.low) * kMatrixDigits.Size() +
           (s.mtx_digits - kMatrixDigits.low);
}

}  // namespace

std::vector<int> PlanMenuPicks(const ToolSettings& wanted) {
    if (wanted.use_z < 0 || wanted.use_z > 1 || !kValueDigits.Holds(wanted.val_digits) ||
        !kMatrixDigits.Holds(wanted.mtx_digits))
        throw SettingsError("settings out of range");
    // Breadth-first search over the states the menu can be in.
    const int kStates = 2 * kValueDigits.Size() * kMatrixDigits.Size();
    // `from` holds the state each one was reached from and doubles as the visited mark, with -1
    // for not reached. `via` holds the pick that led there.
    std::vector<int> from(kStates, -1), via(kStates, 0);
    ToolSettings start;
    std::deque<ToolSettings> queue{start};
    // The start is its own predecessor, which marks it visited.
    from[StateIndex(start)] = StateIndex(start);
    while (!queue.empty()) {
        ToolSettings s = queue.front();
        queue.pop_front();
        if (s == wanted) break;
        // Trying the items in order, with a first-in first-out queue, settles ties between equally
        // short plans.
        for (int pick = kPickZ; pick <= kPickMatrixDigits; ++pick) {
            ToolSettings n = ApplyMenuPick(s, pick);
            int k = StateIndex(n);
            if (from[k] >= 0) continue;
            from[k] = StateIndex(s);
            via[k] = pick;
            queue.push_back(n);
        }
    }
    // Passing the range check is not enough: 3 value decimals with 5 matrix decimals are each in
    // range, but no pick leads to that pair.
    if (from[StateIndex(wanted)] < 0) throw SettingsError("the settings menu cannot reach these settings");
    std::vector<int> picks;
    // Walks back from the goal, so the picks come out last first and need reversing. Going from 3
    // value decimals to 4 takes 11 picks: three down to 0, one to wrap to 11, seven down to 4.
    for (int k = StateIndex(wanted); k != StateIndex(start); k = from[k]) picks.push_back(via[k]);
    std::reverse(picks.begin(), picks.end());
    return picks;
}

std::vector<hostsim::ScriptStep> CountScript(const ToolSettings& wanted) {
    std::vector<hostsim::ScriptStep> script;
    for (int pick : PlanMenuPicks(wanted)) {
        hostsim::ScriptStep step;
        step.kind = hostsim::ScriptStep::Kind::Menu;
        step.menu = pick;
        script.push_back(step);
    }
    // Only `menu` is set here and in `leave`; their kind is ScriptStep's default.
    hostsim::ScriptStep ok;
    ok.menu = kPickOk;
    script.push_back(ok);
    hostsim::ScriptStep select;
    select.kind = hostsim::ScriptStep::Kind::Select;
    select.select.pick = hostsim::SelectAnswer::Pick::All;
    select.select.response = kResponseOk;
    script.push_back(select);
    hostsim::ScriptStep leave;
    leave.menu = kMenuLeft;
    script.push_back(leave);
    return script;
}

// Builds the full script and changes only its Select step, so the picks and the response stay the
// same as when all objects are selected.
std::vector<hostsim::ScriptStep> CountScript(const ToolSettings& wanted, const std::vector<int>& tags) {
    std::vector<hostsim::ScriptStep> script = CountScript(wanted);
    for (hostsim::ScriptStep& step : script)
        if (step.kind == hostsim::ScriptStep::Kind::Select) {
            step.select.pick = hostsim::SelectAnswer::Pick::List;
            step.select.tags = tags;
        }
    return script;
}

}  // namespace orvelt
