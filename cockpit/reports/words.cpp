/*
 * Constant tables that turn crew places, damage bits and unit type codes into subtitle keys, found
 * by position or by code.
 */
#include "cockpit/reports/words.h"

namespace cockpit {

const char* const role_words[5] = {"txt_subs_crew_driver", "txt_subs_crew_gun", "txt_subs_crew_com",
                                   "txt_subs_crew_load", "txt_subs_crew_radio"};

// The third column picks the level word: 2 on the gun row leads to "txt_subs_dam3", while -1 on
// the light row adds none.
const damage_part damage_parts[17] = {
    {0x00004000, "txt_subs_pillar", 2},  {0x04000000, "txt_subs_drive", 2},  {0x02000000, "txt_subs_wheel", 0},
    {0x01000000, "txt_subs_accum", 0},   {0x00100000, "txt_subs_ftank", -1}, {0x00040000, "txt_subs_transm", 2},
    {0x00008000, "txt_subs_engine", 0},  {0x00000001, "txt_subs_light", -1}, {0x00000002, "txt_subs_sight", 0},
    {0x00080000, "txt_subs_radio", 2},   {0x00010000, "txt_subs_flame", -1}, {0x00020000, "txt_subs_ammo", 2},
    {0x10000000, "txt_subs_balcalc", 0}, {0x08000000, "txt_subs_stab", 0},   {0x00800000, "txt_subs_gun", 2},
    {0x00400000, "txt_subs_headrot", 0}, {0x00200000, "txt_subs_gunrot", 0},
};

const char* const damage_level_words[3] = {"txt_subs_dam1", "txt_subs_dam2", "txt_subs_dam3"};

// Each mask combines event bits of damage_parts, one mask per crew place. The third, 0x00090002,
// covers radio, flame and sight. Masks overlap, as sight is in all but the first, and the last
// takes in every listed part.
const u32 place_damage_areas[5] = {0x0715C001, 0x18E00002, 0x00090002, 0x00020002, 0x7FFFFFFF};

// Codes may share a word, so a word does not lead back to one code: SPG and WTAN both read
// "txt_subs_tank".
const target_word target_words[24] = {
    {tag_word("MGUN"), "txt_subs_mg"},    {tag_word("ATR"), "txt_subs_gun"},   {tag_word("FT"), "txt_subs_inf"},
    {tag_word("ATG"), "txt_subs_gun"},    {tag_word("GUN"), "txt_subs_gun"},   {tag_word("HOWI"), "txt_subs_gun"},
    {tag_word("TANK"), "txt_subs_tank"},  {tag_word("ATSP"), "txt_subs_tank"}, {tag_word("SPG"), "txt_subs_tank"},
    {tag_word("MRLS"), "txt_subs_truck"}, {tag_word("MORT"), "txt_subs_mort"}, {tag_word("AAG"), "txt_subs_gun"},
    {tag_word("ACAR"), "txt_subs_ifv"},   {tag_word("AASP"), "txt_subs_tank"}, {tag_word("FTAN"), "txt_subs_tank"},
    {tag_word("WTAN"), "txt_subs_tank"},  {tag_word("CAR"), "txt_subs_truck"}, {tag_word("MOTO"), "txt_subs_truck"},
    {tag_word("INF"), "txt_subs_inf"},    {tag_word("HINF"), "txt_subs_rpg"},  {tag_word("HORS"), "txt_subs_inf"},
    {tag_word("APC"), "txt_subs_apc"},    {tag_word("COM"), "txt_subs_inf"},   {tag_word("UNK"), "txt_subs_truck"},
};

} // namespace cockpit
