// The configuration fixtures apart from their readers, so that what builds natively (the fuzz
// targets' seeds) takes them too.
#include "pack/cfgpack.h"
#include "tests/shell/config/fixtures.h"

namespace test {

// The order of the calls is part of the fixture. Nodes are numbered as they are added, and the
// damage tests rely on root 0, parameters 1, "rows" 2, "paths" 3 and "tree" 4, and on "program"
// and "title" being the first two parameters. New nodes or parameters belong after these.
std::string cfgpack_fixture(bool hashes)
{
    using namespace pack;
    cfgpack_writer w;
    const u32 params = w.add_node("i_objman:objman", cfgpack_writer::root, 7);
    w.add_param(params, "program", cell_str("demo"));
    w.add_param(params, "title", cell_str("demo")); // the same text, stored once
    w.add_param(params, "auto_start", cell_u32(5));
    w.add_param(params, "offset", cell_i32(-3));
    w.add_param(params, "scale", cell_f32(1.5f));
    w.add_param(params, "flag", cell_bool(true));
    w.add_param(params, "pos", cell_vec(1, 2, 3, 4));
    w.add_param(params, "mask", cell_words(1, 2, 3, 0xFFFFFFFF));

    const u32 rows = w.add_node("rows", cfgpack_writer::root);
    // Seven letters, one for each cell of the rows added below; the letters and the cells have to
    // change together.
    w.set_columns(rows, "fuuvvsa");
    for (u32 r = 0; r < 2; ++r) {
        // Makes the rows differ, so a read of the wrong row shows: row 0 starts 0.5, 10, 20 and
        // row 1 starts 1.5, 11, 21.
        const float f = static_cast<float>(r);
        w.add_row(rows, {cell_f32(0.5f + f), cell_u32(10 + r), cell_u32(20 + r), cell_vec(f, 1, 2, 3),
                         cell_vec(4, 5, 6, f), cell_str(r ? "second" : "first"), cell_words(r, 1, 2, 3)});
    }

    const u32 paths = w.add_node("paths", cfgpack_writer::root);
    w.set_columns(paths, "sb");
    w.add_row(paths, {cell_str("addon"), cell_bool(true)});
    w.add_row(paths, {cell_str("data"), cell_bool(false)});

    const u32 tree = w.add_node("tree", cfgpack_writer::root);
    const u32 a = w.add_node("a", tree);
    w.add_node("b", tree);
    w.add_node("c", a);
    w.add_node("a", tree); // a namesake: the hash finds one of the two, the list the first
    return w.image(hashes);
}

std::string config_text_fixture()
{
    // Lines end in CR LF because a line comment runs on until a CR. The second "i_objman:objman"
    // sets only program, which lets a test tell the two blocks apart.
    return "// settings of a demo installation\r\n"
           "#define ROOT data\r\n"
           "_vars() { scale, t_calc, 2.5; greeting, t_string, hello; on, t_dword, 1; }\r\n"
           "i_objman:objman() {\r\n"
           "  program = demo; locale = loc_eng; /* the user's choice */ auto_start = 0x10;\r\n"
           "  path = %ROOT%\\shared; flag = true; motto = greeting;\r\n"
           "#ifdef LITE\r\n"
           "  detail = low;\r\n"
           "#else\r\n"
           "  detail = high;\r\n"
           "#endif\r\n"
           "  pos = 1, 2.5, 3; mask = 1, 2, on, 4; escaped = a$;b$tc;\r\n"
           "  programs() { demo, 1; editor, 0; }\r\n"
           "}\r\n"
           "i_objman:objman() { program = later; }\r\n";
}

} // namespace test
