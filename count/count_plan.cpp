/*
 * Turns wanted settings into the scripted answers that make the tool count with them.
 * ApplyMenuPick models what one menu pick does, and PlanMenuPicks searches that model for the
 * shortest series of picks from the default settings. CountScript plays those picks, then adds the
 * OK, the selection and the answer that leaves the menu. The model must match the tool's menu, or
 * the planned picks end at other settings.
 */
#include "count/count_plan.h"

#include <algorithm>
#include <deque>

namespace orvelt {

ToolSettings ApplyMenuPick(ToolSettings s, int pick) {
    switch (pick) {
    case kPickZ:
        s.use_z = s.use_z >= 1 ? 0 : 1;
        break;
    case kPickValueDigits:
        if (s.val_digits > 0) {
            --s.val_digits;
        } else {
            // Wrapping to 11 value decimals needs 14 matrix decimals, since value decimals may be
            // at most matrix decimals - 3.
            s.val_digits = 11;
            s.mtx_digits = 14;
        }
        break;
    case kPickMatrixDigits:
        if (s.mtx_digits > 3) {
            --s.mtx_digits;
            // Lowering the matrix decimals drags the value decimals along: from 6 and 3, one pick
            // gives 5 and 2.
            if (s.mtx_digits - 3 < s.val_digits) s.val_digits = s.mtx_digits - 3;
        } else {
            s.mtx_digits = 14;
        }
        break;
    default:
        break;
    }
    return s;
}

ToolSettings RequestedSettings(bool use_z, std::optional<int> val_digits, int mtx_digits) {
    if (mtx_digits < 3 || mtx_digits > 14)
        throw PlanError("--matrix-digits must be from 3 to 14, not " + std::to_string(mtx_digits));
    if (val_digits && (*val_digits < 0 || *val_digits > 11))
        throw PlanError("--digits must be from 0 to 11, not " + std::to_string(*val_digits));
    ToolSettings s;
    s.use_z = use_z ? 1 : 0;
    s.mtx_digits = mtx_digits;
    if (!val_digits) {
        // Without a request the default of 3 shrinks to fit: 5 matrix decimals give 2 value
        // decimals.
        s.val_digits = std::min(3, mtx_digits - 3);
    } else if (*val_digits > mtx_digits - 3) {
        throw PlanError("--digits " + std::to_string(*val_digits) + " needs --matrix-digits " +
                        std::to_string(*val_digits + 3) +
                        " or more: the tool keeps value decimals at most matrix decimals - 3 "
                        "(asked: --matrix-digits " + std::to_string(mtx_digits) + ")");
    } else {
        s.val_digits = *val_digits;
    }
    return s;
}

namespace {

int StateIndex(const ToolSettings& s) {
    // Gives each in-range state its own index from 0 to 287; Z off, 3 value and 14 matrix decimals
    // give (0 * 12 + 3) * 12 + 11 = 47.
    return (s.use_z * 12 + s.val_digits) * 12 + (s.mtx_digits - 3);
}

}  // namespace

std::vector<int> PlanMenuPicks(const ToolSettings& wanted) {
    // Must come before any StateIndex(wanted), which would otherwise index outside the vectors.
    if (wanted.use_z < 0 || wanted.use_z > 1 || wanted.val_digits < 0 || wanted.val_digits > 11 ||
        wanted.mtx_digits < 3 || wanted.mtx_digits > 14)
        throw PlanError("settings out of range");
    // Breadth-first search over the 2 x 12 x 12 states the menu can be in.
    const int kStates = 2 * 12 * 12;
    std::vector<int> from(kStates, -1), via(kStates, 0);
    ToolSettings start;
    std::deque<ToolSettings> queue{start};
    // The start is its own parent, which marks it visited so that no pick leads back to it.
    from[StateIndex(start)] = StateIndex(start);
    while (!queue.empty()) {
        ToolSettings s = queue.front();
        queue.pop_front();
        if (s == wanted) break;
        for (int pick = kPickZ; pick <= kPickMatrixDigits; ++pick) {
            ToolSettings n = ApplyMenuPick(s, pick);
            int k = StateIndex(n);
            if (from[k] >= 0) continue;
            from[k] = StateIndex(s);
            via[k] = pick;
            queue.push_back(n);
        }
    }
    // In-range settings can still be unreachable: 5 value decimals with 6 matrix decimals break
    // the menu's limit of 3.
    if (from[StateIndex(wanted)] < 0) throw PlanError("the settings menu cannot reach these settings");
    std::vector<int> picks;
    // Walks the parents back from the goal, so the picks come out last first; settings equal to
    // the start give none.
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

std::vector<hostsim::ScriptStep> CountScript(const ToolSettings& wanted, const std::vector<int>& tags) {
    std::vector<hostsim::ScriptStep> script = CountScript(wanted);
    for (hostsim::ScriptStep& step : script)
        if (step.kind == hostsim::ScriptStep::Kind::Select) {
            // Only the choice of objects changes; the OK response set by the other overload stays.
            step.select.pick = hostsim::SelectAnswer::Pick::List;
            step.select.tags = tags;
        }
    return script;
}

}  // namespace orvelt
