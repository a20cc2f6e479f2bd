// Edit Phone List: the editor gets the phone list's host path, and is asked
// for first when none is known.
#include "common/env_guard.h"
#include "common/recording_program.h"
#include "phone/phone_fixture.h"

namespace {

class EditListTest : public PhoneTest {
protected:
    // The base set-up runs first because it fills in root, on which the paths here are built. PATH
    // holds only the bin directory, so "ed" means the recorder, and with VISUAL and EDITOR unset
    // the machine's own settings cannot name another editor.
    void SetUp() override {
        PhoneTest::SetUp();
        log = root / "ran.log";
        env.set("PATH", (root / "bin").string());
        env.set("VISUAL", std::nullopt);
        env.set("EDITOR", std::nullopt);
        test_files::write_recorder(root / "bin" / "ed", log);
    }
    // A missing log means the recorder never ran, which reads as an empty string.
    std::string ran() { return fs::exists(log) ? test_files::read_file(log) : ""; }

    EnvGuard env;
    fs::path log;
};

TEST_F(EditListTest, EditorGetsTheHostPathOfTheList) {
    write_list("Joe Smith 555-1212 plumber\r\n");
    fs::rename(dir / "PHONE.KVL", dir / "phone.kvl");  // found ignoring case
    s.core.editor_path = "ed";
    s.core.editor_before = "-n";
    EXPECT_EQ(edit_phone_list(s), 0);
    // The path carries the name as it is spelled on disk, and "-n" arrives as an argument of its
    // own before it.
    EXPECT_EQ(ran(), "ed [-n] [" + (dir / "phone.kvl").string() + "]\n");
    EXPECT_EQ(hl::keys_left(), 0u);
}

TEST_F(EditListTest, NoListYetGivesTheEditorTheNewFile) {
    s.core.editor_path = "ed";
    EXPECT_EQ(edit_phone_list(s), 0);
    EXPECT_EQ(ran(), "ed [" + (dir / "PHONE.KVL").string() + "]\n");
}

TEST_F(EditListTest, EditorIsAskedForFirst) {
    s.core.editor_path.clear();
    // The first \r ends the editor's name; the other two give empty answers, so the log shows no
    // extra arguments.
    hl::push_text("ed\r\r\r");
    hl::push_key(kit::KEY_ENTER);  // the SETOPT warning
    EXPECT_EQ(edit_phone_list(s), 0);
    EXPECT_EQ(ran(), "ed [" + (dir / "PHONE.KVL").string() + "]\n");
    EXPECT_EQ(hl::keys_left(), 0u);
}

TEST_F(EditListTest, NoEditorGivenRunsNothing) {
    s.core.editor_path.clear();
    hl::push_key(kit::KEY_ESC);
    // Leaving the question still returns 0, so only the empty log shows that no editor was
    // started.
    EXPECT_EQ(edit_phone_list(s), 0);
    EXPECT_EQ(ran(), "");
    EXPECT_EQ(hl::keys_left(), 0u);
}

}  // namespace
