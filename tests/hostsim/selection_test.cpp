// The class-selection dialog with small callbacks of the test's own: what
// is offered to the filter, what is admitted and highlighted, when the
// selection callback ends the dialog, and how misuse of handles shows.
#include <cstring>

#include "host_fixture.h"

namespace {

using namespace hostsim_test;

// What the fake callbacks saw and how they answer.
struct Probe {
    // Returned by InitProc; 0 makes the host close the dialog without offering anything.
    int init_answer = 1;
    // When false, InitProc skips the call and the matching init_status stays at -1. The same holds
    // for set_procs.
    bool set_mask = true;
    bool set_procs = true;
    // The default mask lets all four objects of SmallSession through: the two circles by type, the
    // two edges as a solid's edges.
    std::vector<UF_UI_mask_t> mask = {{UF_circle_type, 0, 0}, {UF_solid_type, 0, UF_UI_SEL_FEATURE_ANY_EDGE}};
    // No object in the fixture has tag 0, so the default rejects nothing. For the same reason
    // end_after = 0 lets the dialog run to its end.
    int reject_tag = 0;      // the filter rejects this one
    int end_after = 0;       // the selection callback answers 1 after this tag
    std::vector<std::vector<int>> filtered;  // tag, type[0..2], highlighted at the time
    std::vector<int> sel_cb_tags;
    // -1 means the setter was not called, which keeps that apart from a status of 0.
    int init_status_mask = -1, init_status_procs = -1;
    void* handle = nullptr;
};

// InitProc receives a null user_data from Open, so it can reach the test's state only through this
// global. The Selection fixture sets and clears it, and the callbacks dereference it unchecked, so
// they may run only between SetUp and TearDown.
Probe* probe = nullptr;

// Reads the highlight status while the object is being offered, which shows that highlighting
// follows admission: every status recorded here is expected to be 0.
int FilterProc(tag_t object, int type[3], void* user_data, UF_UI_selection_p_t select) {
    EXPECT_EQ(user_data, probe);
    EXPECT_EQ(select, probe->handle);
    UF_OBJ_disp_props_t props;
    EXPECT_EQ(UF_OBJ_ask_display_properties(object, &props), 0);
    probe->filtered.push_back({object, type[0], type[1], type[2], props.highlight_status});
    return object == probe->reject_tag ? 0 : 1;
}

// The host reports admissions one at a time, so selected[0] is the whole news of a call and the
// deselected side is empty with a null array.
int SelProc(int num_selected, tag_t* selected, int num_deselected, tag_t* deselected, void* user_data,
            UF_UI_selection_p_t select) {
    EXPECT_EQ(num_selected, 1);
    EXPECT_EQ(num_deselected, 0);
    EXPECT_EQ(deselected, nullptr);
    EXPECT_EQ(user_data, probe);
    EXPECT_EQ(select, probe->handle);
    probe->sel_cb_tags.push_back(selected[0]);
    return selected[0] == probe->end_after ? 1 : 0;
}

// Keeps the handle so that the later callbacks can check they get the same one. The mask and the
// callbacks are set here because the host accepts them only during this callback. The probe is
// passed on as user data for the other two.
int InitProc(UF_UI_selection_p_t select, void* user_data) {
    EXPECT_EQ(user_data, nullptr);
    probe->handle = select;
    if (probe->set_mask)
        probe->init_status_mask = UF_UI_set_sel_mask(select, UF_UI_SEL_MASK_CLEAR_AND_ENABLE_SPECIFIC,
                                                     static_cast<int>(probe->mask.size()), probe->mask.data());
    if (probe->set_procs) probe->init_status_procs = UF_UI_set_sel_procs(select, FilterProc, SelProc, probe);
    return probe->init_answer;
}

// The script holds a single answer, so a second dialog in the same run would find it exhausted.
hostsim::Session WithAnswer(hostsim::SelectAnswer::Pick pick, std::vector<int> tags, int response = 5) {
    hostsim::Session s = SmallSession();
    hostsim::ScriptStep step;
    step.kind = hostsim::ScriptStep::Kind::Select;
    step.select.pick = pick;
    step.select.tags = tags;
    step.select.response = response;
    s.script = {step};
    return s;
}

class Selection : public HostRun {
protected:
    Probe p;
    // Starting at -1 shows whether the host wrote these outputs, since 0 is a valid count.
    int response = -1, count = -1;
    tag_t* objects = nullptr;
    void SetUp() override { probe = &p; }
    void TearDown() override { probe = nullptr; }
    int Open() {
        return UF_UI_select_with_class_dialog("prompt", "title", UF_UI_SEL_SCOPE_WORK_PART, InitProc,
                                              nullptr, &response, &count, &objects);
    }
    // Call it after a successful Open and before UF_free(objects). A null array with count 0 gives
    // an empty vector.
    std::vector<int> Returned() const { return std::vector<int>(objects, objects + count); }
};

TEST_F(Selection, FilterSeesEachPickAndAdmittedOnesAreHighlighted) {
    hostsim::Session s = WithAnswer(hostsim::SelectAnswer::Pick::List, {14, 12, 13, 14, 11}, 4);
    p.reject_tag = 13;
    Start(s);
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(p.init_status_mask, 0);
    EXPECT_EQ(p.init_status_procs, 0);
    EXPECT_EQ(response, 4);
    // 13 is turned down by the filter. The repeated 14 is dropped before the filter, which is why
    // filtered has four rows for five picks.
    EXPECT_EQ(Returned(), (std::vector<int>{14, 12, 11}));  // the second 14 is not added again
    // Tag, type triple, highlight status when offered.
    EXPECT_EQ(p.filtered, (std::vector<std::vector<int>>{
                              {14, 5, 0, 0, 0}, {12, 70, 0, 1, 0}, {13, 70, 0, 1, 0}, {11, 5, 0, 0, 0}}));
    EXPECT_EQ(p.sel_cb_tags, (std::vector<int>{14, 12, 11}));
    UF_OBJ_disp_props_t props;
    // The dialog has already returned here, so the highlight of an admitted object outlasts it.
    ASSERT_EQ(UF_OBJ_ask_display_properties(14, &props), 0);
    EXPECT_EQ(props.highlight_status, 1);
    ASSERT_EQ(UF_OBJ_ask_display_properties(13, &props), 0);
    EXPECT_EQ(props.highlight_status, 0);
    UF_free(objects);
    const hostsim::Record& r = FinishClean();
    ASSERT_EQ(r.dialogs.size(), 1u);
    EXPECT_EQ(r.dialogs[0].prompt, "prompt");
    EXPECT_EQ(r.dialogs[0].title, "title");
    // picked lists what was offered, including the rejected 13 but not the repeat; admitted lists
    // what came through the filter.
    EXPECT_EQ(r.dialogs[0].picked, (std::vector<int>{14, 12, 13, 11}));
    EXPECT_EQ(r.dialogs[0].admitted, (std::vector<int>{14, 12, 11}));
    EXPECT_EQ(r.dialogs[0].response, 4);
    EXPECT_EQ(r.dialogs[0].count, 3);
    EXPECT_EQ(r.highlights.size(), 3u);
}

TEST_F(Selection, SelProcAnswering1EndsTheDialog) {
    p.end_after = 12;
    Start(WithAnswer(hostsim::SelectAnswer::Pick::All, {}));
    ASSERT_EQ(Open(), 0);
    // Ending the dialog from the callback keeps the object that triggered it and leaves the
    // scripted response of 5 in place.
    EXPECT_EQ(Returned(), (std::vector<int>{11, 12}));  // "all" in tag order, stopped after 12
    EXPECT_EQ(response, 5);
    UF_free(objects);
    FinishClean();
}

TEST_F(Selection, MaskSkipsTypesItDoesNotEnable) {
    p.mask = {{UF_solid_type, 0, UF_UI_SEL_FEATURE_ANY_EDGE}};  // edges only
    Start(WithAnswer(hostsim::SelectAnswer::Pick::All, {}));
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(Returned(), (std::vector<int>{12, 13}));
    EXPECT_EQ(p.filtered.size(), 2u);  // circles never reached the filter
    UF_free(objects);
    FinishClean();
}

TEST_F(Selection, InitProcReturning0ClosesTheDialogEmpty) {
    p.init_answer = 0;
    Start(WithAnswer(hostsim::SelectAnswer::Pick::All, {}));
    ASSERT_EQ(Open(), 0);
    // The host gives 2 here instead of the scripted 5, because the script's answer is not applied
    // when the init callback declines.
    EXPECT_EQ(response, 2);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(objects, nullptr);
    EXPECT_TRUE(p.filtered.empty());
    FinishClean();
}

TEST_F(Selection, ExhaustedScriptClosesTheDialogEmpty) {
    // SmallSession carries no script, so the first dialog already finds nothing to answer it.
    Start();
    ASSERT_EQ(Open(), 0);
    EXPECT_NE(p.handle, nullptr);  // InitProc still ran
    EXPECT_EQ(response, 2);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(objects, nullptr);
    FinishClean();
}

TEST_F(Selection, RawAnswersBypassMaskAndFilter) {
    p.mask = {{UF_circle_type, 0, 0}};
    // The raw list holds 0, an edge outside the mask and a repeated tag, and all of it must come
    // back unchanged. This lets a test hand its caller results that the normal path would filter
    // out.
    Start(WithAnswer(hostsim::SelectAnswer::Pick::Raw, {0, 13, 11, 11}, 7));
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(Returned(), (std::vector<int>{0, 13, 11, 11}));
    EXPECT_EQ(response, 7);
    EXPECT_TRUE(p.filtered.empty());
    EXPECT_NE(p.handle, nullptr);
    UF_free(objects);
    FinishClean();
}

TEST_F(Selection, NothingAdmittedGivesANullArray) {
    p.mask = {{UF_circle_type, 0, 0}};
    Start(WithAnswer(hostsim::SelectAnswer::Pick::List, {12, 13}));
    ASSERT_EQ(Open(), 0);
    // Both edges fail the circle mask, yet the response stays at the scripted 5. An empty result
    // is thus distinct from a dialog closed with 2.
    EXPECT_EQ(response, 5);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(objects, nullptr);
    FinishClean();
}

// A handle kept from an earlier dialog, a made-up one, and procs set from
// the filter instead of the init callback.
UF_UI_selection_p_t stale = nullptr;
int late_procs_status = -1;

int FilterSettingProcs(tag_t, int[3], void*, UF_UI_selection_p_t select) {
    // The handle is the open dialog's own, so the refusal rests on the timing alone.
    late_procs_status = UF_UI_set_sel_procs(select, FilterSettingProcs, nullptr, nullptr);
    return 1;
}

int InitKeepingHandle(UF_UI_selection_p_t select, void*) {
    stale = select;
    // Gives 1 when the callbacks were accepted. A failed setter would give 0 and close the dialog
    // before the filter could try its late call.
    return UF_UI_set_sel_procs(select, FilterSettingProcs, nullptr, nullptr) == 0;
}

TEST_F(Selection, HandleAndCallbackMisuse) {
    hostsim::Session s = WithAnswer(hostsim::SelectAnswer::Pick::List, {11});
    Start(s);
    ASSERT_EQ(UF_UI_select_with_class_dialog("m", "t", 1, InitKeepingHandle, nullptr, &response, &count,
                                             &objects),
              0);
    EXPECT_EQ(late_procs_status, hostsim::kErrNotInInitProc);
    EXPECT_EQ(count, 1);
    UF_free(objects);
    UF_UI_mask_t mask = {UF_circle_type, 0, 0};
    EXPECT_EQ(UF_UI_set_sel_mask(stale, 3, 1, &mask), hostsim::kErrBadSelection);  // dialog is closed
    EXPECT_EQ(UF_UI_set_sel_procs(stale, FilterSettingProcs, nullptr, nullptr), hostsim::kErrBadSelection);
    UF_terminate();
    const hostsim::Record& r = hostsim::End();
    EXPECT_TRUE(AuditHas(r, "selection: UF_UI_set_sel_procs called outside the dialog's init callback"))
        << AuditText(r);
    EXPECT_TRUE(AuditHas(r, "selection: UF_UI_set_sel_mask with a handle that is not the open dialog's"));
    EXPECT_TRUE(AuditHas(r, "selection: UF_UI_set_sel_procs with a handle that is not the open dialog's"));
    // One entry for each kind of misuse: the late setter, then the stale handle given to each of
    // the two setters.
    EXPECT_EQ(r.audit.size(), 3u);
}

int InitWithWrongHandle(UF_UI_selection_p_t select, void*) {
    UF_UI_mask_t mask = {UF_circle_type, 0, 0};
    char other = 0;
    // The address of a local is a valid pointer but not the dialog's handle, so the host has to
    // compare handles, not just test for null.
    EXPECT_EQ(UF_UI_set_sel_mask(&other, 3, 1, &mask), hostsim::kErrBadSelection);
    EXPECT_EQ(UF_UI_set_sel_mask(select, 1, 1, &mask), hostsim::kErrBadArgument);  // another action
    EXPECT_EQ(UF_UI_set_sel_mask(select, 3, 0, &mask), hostsim::kErrBadArgument);
    // The refusals leave the dialog usable, and returning 1 lets Open still succeed.
    return 1;
}

TEST_F(Selection, MaskArgumentsAreChecked) {
    Start(WithAnswer(hostsim::SelectAnswer::Pick::List, {}));
    ASSERT_EQ(UF_UI_select_with_class_dialog("m", "t", 1, InitWithWrongHandle, nullptr, &response, &count,
                                             &objects),
              0);
    EXPECT_EQ(UF_UI_select_with_class_dialog("m", "t", 2, InitProc, nullptr, &response, &count, &objects),
              hostsim::kErrBadArgument);
    UF_terminate();
    const hostsim::Record& r = hostsim::End();
    // Three refusals inside the init callback and one for scope 2.
    EXPECT_EQ(r.audit.size(), 4u) << AuditText(r);
    EXPECT_TRUE(AuditHas(r, "scope 2 is not 1 (work part)"));
}

}  // namespace
