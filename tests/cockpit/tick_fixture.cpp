#include "tests/cockpit/tick_fixture.h"

#include "api/cockpit/messages.h"
#include "api/outside/messages.h"
#include "api/shell/text.h"
#include "cockpit/voice/create_subs.h"
#include "pack/textpack.h"

namespace test {

namespace {

// Variant 0 is shown, variant 1 names the voice sample.
const char* const texts[][3] = {
    {"txt_subs_report", "Report!", "report"},
    {"txt_subs_crew_driver", "Driver:", "driver"},
    {"txt_subs_crew_gun", "Gunner:", "gunner"},
    {"txt_subs_crew_com", "Commander:", "commander"},
    {"txt_subs_crew_load", "Loader:", "loader"},
    {"txt_subs_no_dams", "all well.", "all_well"},
    {"txt_subs_dam3", "heavy damage:", "heavy"},
    {"txt_subs_pillar", "turret ring", "ring"},
    {"txt_subs_target", "Target,", "target"},
    {"txt_subs_tank", "tank,", "tank"},
    {"txt_subs_truck", "truck,", "truck"},
    {"txt_subs_fwd", "ahead", "ahead"},
    {"txt_subs_left", "left", "left"},
    {"txt_subs_right", "right", "right"},
    {"txt_subs_rew", "behind", "behind"},
    {"txt_subs_mil_00", "00.", "m00"},
    {"txt_subs_mil_14", "14.", "m14"},
    {"txt_subs_mil_30", "30.", "m30"},
    {"txt_subs_dist", "Range", "range"},
    {"txt_subs_dist_1000", "one thousand", "r1000"},
    {"txt_subs_dist_200", "two hundred", "r200"},
    {"txt_subs_corr_full2_right", "Lead two right!", "lead2r"},
    {"txt_subs_corr_full_right", "Lead one right!", "lead1r"},
    {"txt_subs_corr_over", "Over!", "over"},
    {"txt_subs_rad_attack", "Attack!", "attack"},
    {"txt_subs_return", "Turn back to the battle!", "return"},
    {"txt_subs_cancel_target", "Target cancelled.", "cancel"},
};

// The rows joined with "|", then " #" and the sample patterns.
std::string line_text(const subs_line& line)
{
    // Two rows "Gunner:" and "Target," with samples gunner and target become "Gunner:|Target,
    // #gunner target". A line without samples has no " #" part.
    std::string text;
    for (u32 r = 0; r < line.row_count; ++r) {
        if (r)
            text.push_back('|');
        text.append(line.rows[r].c_str());
    }
    for (u32 s = 0; s < line.sample_count; ++s) {
        text.append(s ? " " : " #");
        text.append(line.samples[s].c_str());
    }
    return text;
}

} // namespace

// The rig member is declared first and so exists when the audio manager is built on its object
// manager. The new object is held by reference here and passes to the render rig through add
// below.
tick_rig::tick_rig() : voice_audio(*new test_audioman(&rig.f.rig->manager))
{
    render_rig& r = *rig.f.rig;
    pack::textpack_writer pack;
    for (const auto& t : texts)
        pack.add("loc_eng", t[0], {t[1], t[2]});
    r.dir.write("shared\\text\\reports.textpack", pack.image());
    r.manager.get_text()->add_pack_file((r.shared_folder() + "text\\reports.textpack").c_str());
    // Set before the subtitles are created, because their object description is given a reader
    // over this creation data.
    r.creation.set("i_subs:subs", "avail_subs", pack::cell_str("eng"));
    panels = new test_intereff(&r.manager);
    r.add(&voice_audio);
    r.add(panels);
    base::h_mes_objdesc desc("subs", &r.manager, r.creation.reader());
    subs = static_cast<cockpit::subtitles*>(cockpit::create_subs(&desc));
    r.add(subs);
    cockpit_rig::send(subs, "sync");
    cockpit_rig::send(subs, "generate");

    // The cockpit speaks through the real subtitles.
    rig.objman.remove_object(&rig.subs);
    rig.objman.add_object(subs);
    // Sent again after the swap, so that the cockpit syncs while the real subtitles are the
    // registered ones.
    cockpit_rig::send(rig.cockpit, "sync");

    for (test_unit* member :
         {&rig.tank.driver, &rig.tank.gunner, &rig.tank.commander, &rig.tank.loader, &rig.tank.radioman}) {
        member->linked = &rig.tank.vehicle;
        member->type.crew_values[0] = member->type.crew_values[1] = 0.5f;
        member->type.crew_values[2] = member->type.crew_values[3] = 1.0f;
    }
    for (unit_crew_record& record : rig.tank.vehicle.crew_records)
        record.out_progress = 1.0f;
    test_unit* all[] = {&rig.tank.vehicle,   &rig.tank.driver, &rig.tank.gunner,
                        &rig.tank.commander, &rig.tank.loader, &rig.tank.radioman};
    for (u32 i = 0; i < 6; ++i) {
        // Gives the vehicle and its five crew members the ids 0x100 to 0x105, distinct and on one
        // side, so that none of them counts as another or as an enemy.
        all[i]->id = 0x100 + i;
        all[i]->type.side_id = 1;
    }
    rig.tank.vehicle.player_bound = 1;
}

tick_rig::~tick_rig()
{
    // The render rig owns the subtitles, so they are taken out of the cockpit's object manager
    // while both still exist; this body runs before the members are destroyed.
    rig.objman.remove_object(subs);
}

void tick_rig::enter(i32 place)
{
    // Generation comes first because it makes the vehicle that the next two calls select and place
    // the player in.
    rig.generate();
    rig.cockpit->set_current_vehicle(0);
    rig.cockpit->set_crew_place(place);
}

void tick_rig::tick(float dt)
{
    h_mes_ctrl_tick control(dt, ctrl_tick_flags::running);
    rig.cockpit->handle_message(&control);
    // The subtitles build at most one line a tick, in the slot after the lines shown, and take its
    // records off the queue.
    const u32 pending = subs->pending().size();
    h_mes_tick msg(dt);
    subs->handle_message(&msg);
    // A shorter queue tells that records were used up, and the last line shown is then the new
    // one. The queue length is taken after the cockpit's turn, so records it has just added do not
    // hide the drop.
    if (subs->pending().size() < pending && subs->line_count())
        lines_.push_back(line_text(subs->line(subs->line_count() - 1)));
    voice_audio.playing.clear(); // every sample ends within the tick it starts
}

void tick_rig::settle(float seconds)
{
    // Looks before each tick, so an idle rig does not move at all. The cockpit ticks too and may
    // report more meanwhile; the limit ends that after 240 steps for 60 seconds.
    for (float t = 0.0f; t < seconds && subs->is_busy(subs_channel::all); t += 0.25f)
        tick(0.25f);
}

std::vector<std::string> tick_rig::take_lines()
{
    std::vector<std::string> out;
    // The swap empties the kept lines, so the next call returns just what was built since.
    out.swap(lines_);
    return out;
}

std::vector<char> tick_rig::save(cockpit::cocpits* c)
{
    std::vector<char> out;
    base::h_mes_save msg(&out);
    c->handle_message(&msg);
    return out;
}

u32 tick_rig::load(cockpit::cocpits* c, std::vector<char> bytes)
{
    // The buffer must outlive the message, which holds a pointer to it. Its error count is
    // returned, so a test can tell a clean load from a repaired one.
    base::h_state_buf in(std::move(bytes));
    base::h_mes_load msg(&in);
    c->handle_message(&msg);
    return in.errors;
}

} // namespace test
