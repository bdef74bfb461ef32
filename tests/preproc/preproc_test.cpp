// The m4 and cpp configuration modules under a test window manager: the input the preprocessor gets, the frames, the output file and failures.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fake_wm.h"
#include "test_files.h"
#include "xserver.h"

namespace {

std::string module_path(const std::string &name)
{
	return std::string(TARQ_BUILD_DIR) + "/modules/" + name;
}

// A missing file reads as "", so a test then fails on the comparison and not here.
std::string slurp(const std::string &path)
{
	std::ifstream f(path);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

// lstat does not follow links, so a dangling link still counts as existing.
bool exists(const std::string &path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}

struct Preproc : ::testing::Test
{
	// Members are initialised in the order of declaration: dir has to stay ahead of tmp and stub,
	// which are built from it.
	std::string dir = tarq_test::make_temp_dir("preproc");
	std::string tmp = dir + "/tmp";
	std::string stub = dir + "/stub";

	void SetUp() override
	{
		tarq_test::default_display();
		// The modules get this folder as TMPDIR, and it holds nothing else, so whatever temp_file
		// finds there was left by a module.
		mkdir(tmp.c_str(), 0700);
		// Saves its arguments and its input; its output is the configuration, its status the given one.
		write_stub(0);
	}
	// The output is placed between single quotes in the script, so it must not contain one. A
	// later call replaces the stub for the modules started after it.
	void write_stub(int status, const std::string &output = "Echo done")
	{
		// The arguments and M4PATH are saved with echo, so an empty list or an unset variable
		// still leaves a file with one empty line. cat reads the input to its end before the stub
		// answers or exits.
		tarq_test::write_file(stub, "#!/bin/sh\necho \"$@\" > " + dir + "/args\necho \"$M4PATH\" > " + dir +
				"/m4path\ncat > " + dir + "/input\necho '" +
				output + "'\nexit " + std::to_string(status) + "\n");
		chmod(stub.c_str(), 0755);
	}
	std::map<std::string, std::string> env()
	{
		// SESSION_MANAGER is unset because it would add a definition of its own; without it the
		// input has 27 definitions and the include line, 28 lines in all.
		return {{"TARQ_USERDIR", dir}, {"TMPDIR", tmp}, {"SESSION_MANAGER", "(unset)"}, {"HOME", "/home/h"}};
	}
	std::vector<std::string> input()
	{
		return tarq_test::lines_of(slurp(dir + "/input"));
	}
	// The one file in the temporary folder, or "".
	std::string temp_file()
	{
		std::string out = tarq_test::run_capture("ls " + tmp);
		return out.empty() ? "" : tmp + "/" + tarq_test::lines_of(out)[0];
	}
};

TEST_F(Preproc, M4InputFramesAndTheOutputFile)
{
	auto e = env();
	e["M4PATH"] = "/old";
	fakewm::Module m(module_path("TarqM4"), {"-m4prog", stub, "cfg.m4"}, dir + "/err", e);
	EXPECT_EQ(m.next_text(), "NOP FINISHED STARTUP");
	std::string read = m.next_text();
	std::string out = temp_file();
	ASSERT_EQ(out.rfind(tmp + "/tarqrc", 0), 0u) << out;
	// The six X are replaced one for one, so the length of the name is known although its ending
	// is not.
	EXPECT_EQ(out.size(), tmp.size() + 1 + strlen("tarqrcXXXXXX"));
	EXPECT_EQ(read, "Read '" + out + "'");
	EXPECT_EQ(m.next_text(), "Exec exec /bin/rm '" + out + "'");
	EXPECT_EQ(m.end(), 0) << m.err();
	// The removal is only a frame sent to the fake window manager, which does not carry it out, so
	// the file can still be examined here.
	EXPECT_EQ(slurp(out), "Echo done\n");
	struct stat st;
	ASSERT_EQ(stat(out.c_str(), &st), 0);
	// Only the owner may read or write the generated configuration.
	EXPECT_EQ(st.st_mode & 0777, 0600u);

	std::vector<std::string> in = input();
	// An assertion, not an expectation: the fixed indexes below would run past the end of a
	// shorter input.
	ASSERT_EQ(in.size(), 28u) << slurp(dir + "/input");
	EXPECT_EQ(in.front(), "define(TWM_TYPE,``tarq'')dnl");
	EXPECT_EQ(in.back(), "include(`cfg.m4')");
	const char *order[] = {"TWM_TYPE", "SERVERHOST", "CLIENTHOST", "HOSTNAME", "OSTYPE", "USER", "HOME",
		"VERSION", "REVISION", "VENDOR", "RELEASE", "SCREEN", "WIDTH", "HEIGHT", "X_RESOLUTION", "Y_RESOLUTION",
		"PLANES", "BITS_PER_RGB", "CLASS", "TARQ_CLASS", "COLOR", "TARQ_COLOR", "TARQ_VERSION", "OPTIONS",
		"TARQ_MODULEDIR", "TARQ_DATADIR", "TARQ_USERDIR"};
	// The position matters as well as the name: line i must define order[i]. The last line, 27, is
	// the include checked above.
	for (size_t i = 0; i < 27; i++)
	{
		EXPECT_EQ(in[i].rfind(std::string("define(") + order[i] + ",``", 0), 0u) << in[i];
	}
	EXPECT_EQ(in[6], "define(HOME,``/home/h'')dnl");
	EXPECT_EQ(in[12], "define(WIDTH,``1280'')dnl");
	EXPECT_EQ(in[13], "define(HEIGHT,``1024'')dnl");
	EXPECT_EQ(in[16], "define(PLANES,``24'')dnl");
	EXPECT_EQ(in[18], "define(CLASS,``TrueColor'')dnl");
	EXPECT_EQ(in[20], "define(COLOR,``Yes'')dnl");
	// Each option is followed by a blank, the last one too.
	EXPECT_EQ(in[23], "define(OPTIONS,``SHAPE XPM M4 '')dnl");
	EXPECT_EQ(in[26], "define(TARQ_USERDIR,``" + dir + "'')dnl");
	EXPECT_EQ(slurp(dir + "/args"), "\n") << "no options: only blanks before the redirection";
	// The data folder goes in front of the inherited path, so its files are found first.
	EXPECT_EQ(slurp(dir + "/m4path"), TARQ_DATADIR ":/old\n");
	// A display without a host name is on this host.
	EXPECT_EQ(in[1].substr(strlen("define(SERVERHOST,")), in[2].substr(strlen("define(CLIENTHOST,")));
}

TEST_F(Preproc, M4PrefixQuotesAndSessionManager)
{
	struct Case
	{
		const char *what;
		std::vector<std::string> args;
		std::string args_seen;
		std::vector<std::string> first_lines;
		std::string last;
	};
	// Option names match in either case, as -M4-EQUOTE shows. An option the module does not know,
	// here -P, is handed to the preprocessor, and -m4opt hands on the word after it. Prefixing the
	// builtins changes define, dnl and include, while -m4-prefix-defines changes only the defined
	// names.
	const Case cases[] = {
		{"prefixed builtins and quotes", {"-m4-prefix", "-m4-squote", "[", "-M4-EQUOTE", "]", "-P", "cfg"},
			"--prefix-builtins -P", {"m4_changequote([, ])m4_dnl", "m4_define(TWM_TYPE,[[tarq]])m4_dnl"},
			"m4_include([cfg])"},
		{"prefixed names only", {"-m4-prefix-defines", "-m4opt", "-DX=1", "cfg"}, "-DX=1",
			{"define(m4_TWM_TYPE,``tarq'')dnl"}, "include(`cfg')"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		std::vector<std::string> args = {"-m4prog", stub};
		args.insert(args.end(), c.args.begin(), c.args.end());
		auto e = env();
		// With a session manager set, its definition is added right before the include line, hence
		// the look at the second to last line below.
		e["SESSION_MANAGER"] = "local/h:@/tmp/.ICE-unix/1";
		fakewm::Module m(module_path("TarqM4"), args, dir + "/err", e);
		EXPECT_EQ(m.next_text(), "NOP FINISHED STARTUP");
		// The input is compared only after the module has ended, when the stub has saved all of
		// it.
		EXPECT_EQ(m.end(), 0) << m.err();
		std::vector<std::string> in = input();
		// The 2 stands for the session manager's definition and the include line, which follow the
		// first lines in any case.
		ASSERT_GE(in.size(), c.first_lines.size() + 2);
		for (size_t i = 0; i < c.first_lines.size(); i++)
		{
			EXPECT_EQ(in[i], c.first_lines[i]);
		}
		EXPECT_EQ(in.back(), c.last);
		EXPECT_NE(in[in.size() - 2].find("SESSION_MANAGER,"), std::string::npos) << in[in.size() - 2];
		EXPECT_EQ(slurp(dir + "/args"), c.args_seen + "\n");
		unlink(temp_file().c_str());
	}
}

TEST_F(Preproc, LockNoreadDebugAndRelativeOutfile)
{
	struct Case
	{
		const char *what;
		std::vector<std::string> args;
		// Frames, with OUT for the Read name and ABS for the absolute name.
		std::vector<std::string> frames;
	};
	// -lock moves the Read ahead of the startup frame, -noread drops the Read, and -debug drops
	// the removal. A relative -outfile is read by the name given but removed by its full path. A
	// quote in a name closes the quoted string, adds an escaped quote and opens it again: it's
	// becomes 'it'\''s'.
	const Case cases[] = {
		{"-lock", {"-lock"}, {"Read 'OUT'", "NOP FINISHED STARTUP", "Exec exec /bin/rm 'ABS'"}},
		{"-noread", {"-noread"}, {"NOP FINISHED STARTUP", "Exec exec /bin/rm 'ABS'"}},
		{"-debug", {"-debug"}, {"NOP FINISHED STARTUP", "Read 'OUT'"}},
		{"relative -outfile", {"-outfile", "made.cfg"},
			{"NOP FINISHED STARTUP", "Read 'made.cfg'", "Exec exec /bin/rm 'DIR/made.cfg'"}},
		{"-outfile with a quote", {"-outfile", "it's"},
			{"NOP FINISHED STARTUP", "Read 'it'\\''s'", "Exec exec /bin/rm 'DIR/it'\\''s'"}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		std::vector<std::string> args = {"-m4prog", stub, "cfg"};
		args.insert(args.end(), c.args.begin(), c.args.end());
		fakewm::Module m(module_path("TarqM4"), args, dir + "/err", env());
		std::vector<std::string> got;
		// "(none)" ends the frames, so a surplus frame is collected too and makes the comparison
		// fail.
		for (std::string t = m.next_text(); t != "(none)"; t = m.next_text())
		{
			got.push_back(t);
		}
		EXPECT_EQ(m.end(), 0) << m.err();
		std::string out = temp_file();
		std::vector<std::string> want;
		for (std::string f : c.frames)
		{
			for (const auto &[key, value] : {std::pair<std::string, std::string>{"OUT", out}, {"ABS", out},
					 {"DIR", dir}})
			{
				// One replacement is enough, since a frame names its file once. With -outfile the
				// temporary folder stays empty and out is "", but those frames use only DIR.
				size_t at = f.find(key);
				if (at != std::string::npos)
				{
					f.replace(at, key.size(), value);
				}
			}
			want.push_back(f);
		}
		EXPECT_EQ(got, want);
		if (c.args[0] == "-outfile")
		{
			std::string made = dir + "/" + c.args[1];
			EXPECT_EQ(slurp(made), "Echo done\n");
			// The shell reads the quoted name back: the removal works.
			EXPECT_EQ(system(want.back().substr(strlen("Exec ")).c_str()), 0);
			EXPECT_FALSE(exists(made));
		}
		else
		{
			EXPECT_EQ(slurp(out), "Echo done\n");
			// temp_file takes the first name it finds, so a file left here could be mistaken for
			// the next case's output.
			unlink(out.c_str());
		}
	}
}

TEST_F(Preproc, FailuresAndBadArguments)
{
	struct Case
	{
		const char *what;
		std::vector<std::string> args;
		std::map<std::string, std::string> env;
		int status;
		std::vector<std::string> frames;
		std::string message;
	};
	// The stub writes some output before it fails, so the cases show that a partial configuration
	// is dropped and no Read is sent.
	write_stub(1, "Echo partial");
	// Two kinds of failure differ in status and frames. Bad arguments or a missing display end the
	// module with 1 before any frame; later failures end it with 255 after the startup frame,
	// which is sent even under -lock.
	const Case cases[] = {
		{"failing preprocessor", {"-m4prog", stub, "cfg"}, {}, 255, {"NOP FINISHED STARTUP"},
			"[TarqM4][m4_defs] " + stub + " exited with status 1\n"},
		{"failing preprocessor, locked", {"-lock", "-m4prog", stub, "cfg"}, {}, 255, {"NOP FINISHED STARTUP"},
			"exited with status 1"},
		{"a $ in the temporary folder", {"-m4prog", stub, "cfg"}, {{"TMPDIR", tmp + "/$HOME"}}, 255,
			{"NOP FINISHED STARTUP"}, "unsafe file name"},
		{"a control character in -outfile", {"-m4prog", stub, "cfg", "-outfile", "a\tb"}, {}, 255,
			{"NOP FINISHED STARTUP"}, "unsafe file name"},
		{"no such folder for -outfile", {"-outfile", dir + "/no/such", "cfg"}, {}, 255, {"NOP FINISHED STARTUP"},
			"[TarqM4][m4_defs] error opening file " + dir + "/no/such\n"},
		{"value missing", {"cfg", "-m4prog"}, {}, 1, {}, "*TarqM4: option -m4prog needs a value\n"},
		{"no file", {"-debug"}, {}, 1, {}, "*TarqM4: no file specified.\n"},
		{"no display", {"cfg"}, {{"DISPLAY", ":999"}}, 1, {}, "TarqM4: can't open display :999"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		auto e = env();
		for (const auto &kv : c.env)
		{
			// A case's own variables win over the common ones, such as the TMPDIR with a $ in it.
			e[kv.first] = kv.second;
		}
		fakewm::Module m(module_path("TarqM4"), c.args, dir + "/err", e);
		std::vector<std::string> got;
		for (std::string t = m.next_text(); t != "(none)"; t = m.next_text())
		{
			got.push_back(t);
		}
		EXPECT_EQ(m.end(), c.status);
		EXPECT_EQ(got, c.frames);
		// Only part of the error text has to match, so a case may give just the words that matter.
		EXPECT_NE(m.err().find(c.message), std::string::npos) << m.err();
		EXPECT_EQ(temp_file(), "") << "the output is removed";
	}
	// Without the protocol's arguments.
	int status = 0;
	// The message goes to standard error, so it is redirected to be captured. The status is in the
	// form that wait gives, hence WEXITSTATUS below.
	std::string out = tarq_test::run_capture(module_path("TarqM4") + " 1 2 3 2>&1", &status);
	EXPECT_EQ(out, "*TarqM4 Version " TARQ_VERSION " should only be executed by tarq!\n");
	EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST_F(Preproc, CppInputAndCommandLine)
{
	auto e = env();
	e["HOME"] = "(unset)";
	fakewm::Module m(module_path("TarqCpp"), {"-cppprog", stub, "-cppopt", "-P", "cfg"}, dir + "/err", e);
	EXPECT_EQ(m.next_text(), "NOP FINISHED STARTUP");
	// the output file exists once the module asks for it to be read, not before
	std::string read = m.next_text();
	std::string out = temp_file();
	EXPECT_EQ(read, "Read '" + out + "'");
	EXPECT_EQ(m.next_text(), "Exec exec /bin/rm '" + out + "'");
	EXPECT_EQ(m.end(), 0) << m.err();
	std::vector<std::string> in = input();
	ASSERT_EQ(in.size(), 28u) << slurp(dir + "/input");
	EXPECT_EQ(in.front(), "#define TWM_TYPE tarq");
	EXPECT_EQ(in[6], "#define HOME ") << "no HOME: an empty value";
	// The options name Cpp where the m4 module names M4.
	EXPECT_EQ(in[23], "#define OPTIONS SHAPE XPM Cpp ");
	EXPECT_EQ(in.back(), "#include \"cfg\"");
	// The data folder reaches cpp as an include path ahead of the user's options, where m4 gets it
	// through M4PATH.
	EXPECT_EQ(slurp(dir + "/args"), "-I" TARQ_DATADIR " -P\n");
	EXPECT_EQ(slurp(dir + "/m4path"), "\n") << "M4PATH is m4's only";
	// Removed by hand, because the last check of this test expects an empty folder after the
	// failing run.
	unlink(out.c_str());

	// An empty program is refused before the missing file.
	fakewm::Module none(module_path("TarqCpp"), {"-cppprog", ""}, dir + "/err2", env());
	EXPECT_EQ(none.end(), 1);
	EXPECT_EQ(none.err(), "*TarqCpp: no C preprocessor program specified\n");

	write_stub(2);
	fakewm::Module failing(module_path("TarqCpp"), {"-cppprog", stub, "cfg"}, dir + "/err3", env());
	EXPECT_EQ(failing.next_text(), "NOP FINISHED STARTUP");
	EXPECT_EQ(failing.next_text(), "(none)");
	EXPECT_EQ(failing.end(), 255);
	EXPECT_NE(failing.err().find("[TarqCpp][cpp_defs] " + stub + " exited with status 2\n"), std::string::npos)
		<< failing.err();
	EXPECT_EQ(temp_file(), "");
}

} // namespace
