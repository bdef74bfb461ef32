// The root image setter: its command line, messages and exit statuses, and the root background handshake read back from the server.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "pixels.h"
#include "rootbg_support.h"

namespace {

// Runs tarq-root as a separate process through the shell and checks its exit status, its output
// and what it leaves on the root window. The fixture keeps its own X connection, which outlives
// each run, so properties, pixmaps and pixels can be read after the setter has ended. Several
// tests run the setter more than once, because a run must deal with the pixmap and owner ids that
// an earlier one published. The server is shared by the tests and does not reset, so root
// properties carry over from one to the next.
struct RootSetter : ::testing::Test
{
	std::string dir;
	Display *dpy = nullptr;

	void SetUp() override
	{
		rootbg::server().make_current();
		dir = tarq_test::make_temp_dir("rootset");
		// Put in front of the old PATH, so the shell finds the built tarq-root before an installed
		// one.
		std::string path = std::string(TARQ_BUILD_DIR) + "/bin:" + getenv("PATH");
		setenv("PATH", path.c_str(), 1);
		dpy = XOpenDisplay(nullptr);
		ASSERT_NE(dpy, nullptr);
		rootbg::write_solid_xpm(dir + "/red.xpm", "#FF0000", 4, 4);
		rootbg::write_solid_xpm(dir + "/blue.xpm", "#0000FF", 4, 4);
	}
	void TearDown() override
	{
		if (dpy)
		{
			XCloseDisplay(dpy);
		}
	}
	// Runs tarq-root in the fixture folder with args; its status, standard output and standard error.
	int run(const std::string &args, std::string *out = nullptr, std::string *err = nullptr,
		const std::string &env = "")
	{
		int st = 0;
		// env stands directly before the program name, so it may be an assignment or a wrapper
		// such as "env -u DISPLAY". The redirection truncates the error file, which therefore
		// holds the messages of this run alone.
		std::string o = tarq_test::run_capture(
			"cd " + dir + " && " + env + " tarq-root " + args + " 2>" + dir + "/err", &st);
		if (out)
		{
			*out = o;
		}
		if (err)
		{
			std::ifstream f(dir + "/err");
			std::stringstream ss;
			ss << f.rdbuf();
			*err = ss.str();
		}
		// A run that did not exit normally gives -1, which no real exit status (0 to 255) can
		// equal.
		return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
	}
	// The tool's text tells a missing property from one of another type; root_pixmap_prop returns
	// -1 for both.
	std::string xprop(const char *name)
	{
		return tarq_test::run_capture("xprop -root " + std::string(name));
	}
	// Reads the area from the origin to (x, y) and takes its last pixel: for (5, 7) that is 6 x 8
	// pixels, of which the 48th is wanted.
	unsigned long root_rgb(int x, int y)
	{
		return tarq_test::pixels24(dpy, DefaultRootWindow(dpy), x + 1, y + 1).back();
	}
};

const std::string kShortUsage = "tarq-root version " TARQ_VERSION " with support for: XBM, XPM, PNG, SVG\n"
				"\nUsage: tarq-root [ options ] file\n";
const std::string kLongUsage = kShortUsage +
	"Options:\n\t--dither\n\t--no-dither\n\t--retain-pixmap\n\t--no-retain-pixmap\n\t--color-limit l\n"
	"\t--no-color-limit\n\t--dummy\n\t--no-dummy\n\t--help\n\t--version\n";

TEST_F(RootSetter, CommandLineMessagesAndStatuses)
{
	// Gives the property a known value, so a run that deleted it would show as -1 in the check
	// after each case.
	rootbg::set_root_pixmap_prop(dpy, "_XSETROOT_ID", 0);
	struct Case
	{
		std::string args;
		int status;
		std::string out;
		std::string err;
		std::string env;
	};
	// The two plain -V cases differ in the environment alone: without a display even the version
	// request fails, with status 2. Help goes to standard output and wins over a file named after
	// it, while the usage for an empty command line goes to standard error. The shell sees "-?"
	// unquoted, and it stays as it is because no file in the fixture folder matches it.
	const Case cases[] = {
		{"", 1, "", kShortUsage + "Nothing to do, try again.\n", ""},
		{"-V", 2, "", "tarq-root: unable to open display ''\n", "env -u DISPLAY"},
		{"-V", 0, TARQ_VERSION "\n", "", ""},
		{"--VERSION", 0, TARQ_VERSION "\n", "", ""},
		{"-h red.xpm", 0, kLongUsage, "", ""},
		{"-r -? red.xpm", 0, kLongUsage, "", ""},
		{"--bogus red.xpm", 1, "", "tarq-root: unknown option '--bogus'\nRun 'tarq-root --help' to get the usage.\n", ""},
		{"missing.png", 1, "", "[tarq-root] failed to load image file 'missing.png'\n", ""},
		{"-r missing.png", 1, "", "[tarq-root] failed to load image file 'missing.png'\n", ""},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.args + " " + c.env);
		XSelectInput(dpy, DefaultRootWindow(dpy), PropertyChangeMask);
		XSync(dpy, True);
		std::string out, err;
		EXPECT_EQ(run(c.args, &out, &err, c.env), c.status);
		EXPECT_EQ(out, c.out);
		EXPECT_EQ(err, c.err);
		XSync(dpy, False);
		// The setter has ended and XSync has made a round trip, so its property events would be
		// queued by now. Counting events also catches a rewrite with the same value, which reading
		// the property cannot show.
		EXPECT_EQ(XPending(dpy), 0) << "no root property was touched";
		EXPECT_EQ(rootbg::root_pixmap_prop(dpy, "_XSETROOT_ID"), 0);
	}
	XSelectInput(dpy, DefaultRootWindow(dpy), NoEventMask);
}

TEST_F(RootSetter, RetainedImageIsHandedOverToTheNextSetter)
{
	ASSERT_EQ(run("-r red.xpm"), 0);
	long p = rootbg::root_pixmap_prop(dpy, "_XROOTPMAP_ID");
	EXPECT_GT(p, 0);
	EXPECT_EQ(rootbg::root_pixmap_prop(dpy, "ESETROOT_PMAP_ID"), p);
	unsigned w, h;
	EXPECT_TRUE(rootbg::drawable_size(dpy, (unsigned long)p, &w, &h)) << "retained after the setter ended";
	// The image is 4x4, so (5, 7) lies outside the first tile and also shows that the image
	// repeats.
	EXPECT_EQ(root_rgb(5, 7), 0xFF0000u);

	ASSERT_EQ(run("blue.xpm"), 0);
	EXPECT_EQ(xprop("_XROOTPMAP_ID"), "_XROOTPMAP_ID:  not found.\n");
	EXPECT_EQ(xprop("ESETROOT_PMAP_ID"), "ESETROOT_PMAP_ID:  not found.\n");
	EXPECT_EQ(xprop("_XSETROOT_ID"), "_XSETROOT_ID(PIXMAP): pixmap id # 0x0\n");
	EXPECT_FALSE(rootbg::drawable_size(dpy, (unsigned long)p, &w, &h)) << "the retained client was killed";
	EXPECT_EQ(root_rgb(5, 7), 0x0000FFu);

	// Dummy: the retained owner is killed, but the published pixmap property stays; no image is loaded.
	ASSERT_EQ(run("--RETAIN-PIXMAP red.xpm"), 0);
	p = rootbg::root_pixmap_prop(dpy, "_XROOTPMAP_ID");
	ASSERT_EQ(run("-r -d blue.xpm"), 0);
	EXPECT_EQ(rootbg::root_pixmap_prop(dpy, "_XROOTPMAP_ID"), p);
	EXPECT_EQ(rootbg::root_pixmap_prop(dpy, "ESETROOT_PMAP_ID"), -1);
	EXPECT_EQ(rootbg::root_pixmap_prop(dpy, "_XSETROOT_ID"), 0);
	EXPECT_FALSE(rootbg::drawable_size(dpy, (unsigned long)p, &w, &h));
	EXPECT_EQ(root_rgb(0, 0), 0xFF0000u) << "the root keeps what it showed";

	// "--color-limit" before the file reads the file name as its number and still loads the file.
	ASSERT_EQ(run("--color-limit blue.xpm"), 0);
	EXPECT_EQ(root_rgb(1, 1), 0x0000FFu);
}

TEST_F(RootSetter, PropertyOfAnotherTypeIsDeletedAndNotUsed)
{
	ASSERT_EQ(run("-r red.xpm"), 0);
	long p = rootbg::root_pixmap_prop(dpy, "ESETROOT_PMAP_ID");
	ASSERT_GT(p, 0);
	unsigned long value = (unsigned long)p;
	// Same number, other type: the id still names a live pixmap, so its survival below can come
	// only from the type check. Xlib takes format 32 data as an array of long, hence the unsigned
	// long.
	XChangeProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "ESETROOT_PMAP_ID", False), XA_CARDINAL, 32,
		PropModeReplace, (unsigned char *)&value, 1);
	XSync(dpy, False);
	ASSERT_EQ(run("blue.xpm"), 0);
	EXPECT_EQ(xprop("ESETROOT_PMAP_ID"), "ESETROOT_PMAP_ID:  not found.\n");
	unsigned w, h;
	EXPECT_TRUE(rootbg::drawable_size(dpy, value, &w, &h)) << "its owner was not killed";
	// The same command removes this property in the hand-over test above, where the retained
	// pixmap's owner is killed.
	EXPECT_EQ(rootbg::root_pixmap_prop(dpy, "_XROOTPMAP_ID"), p) << "no retained pixmap was killed";
	// Nothing refers to the retained client any more: end it here.
	XKillClient(dpy, value);
	XSync(dpy, False);
}

TEST_F(RootSetter, OneBitImageTilesBlackOnWhite)
{
	tarq_test::write_file(dir + "/dots.xbm",
		"#define dots_width 2\n#define dots_height 1\nstatic unsigned char dots_bits[] = {\n   0x01};\n");
	ASSERT_EQ(run("dots.xbm"), 0);
	// XBM stores the leftmost pixel in the lowest bit, so 0x01 with width 2 is one set pixel
	// followed by a clear one. Set is drawn black and clear white, and the two repeat across four
	// pixels.
	EXPECT_EQ(tarq_test::pixels24(dpy, DefaultRootWindow(dpy), 4, 1),
		(std::vector<unsigned long>{0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF}));
}

TEST_F(RootSetter, StaleOwnerIdsKillNobody)
{
	// A window of an unrelated client, and an id that names nothing.
	pid_t pid = fork();
	if (pid == 0)
	{
		execlp("xlogo", "xlogo", "-name", "rootbg-logo", "-geometry", "50x50+0+0", (char *)nullptr);
		// Reached only if execlp fails; _exit leaves without running the test program's exit
		// handlers in the child.
		_exit(127);
	}
	// --sync makes the search wait until the window exists, since the child may not have opened it
	// yet.
	std::string id = tarq_test::run_capture("xdotool search --sync --classname rootbg-logo | head -1");
	unsigned long logo = strtoul(id.c_str(), nullptr, 10);
	// strtoul gives 0 for empty output, so a failed search stops here before the id is used.
	ASSERT_NE(logo, 0u);
	rootbg::set_root_pixmap_prop(dpy, "_XSETROOT_ID", logo);
	rootbg::set_root_pixmap_prop(dpy, "ESETROOT_PMAP_ID", 0x7ff0001);
	std::string err;
	EXPECT_EQ(run("-r red.xpm", nullptr, &err), 0);
	EXPECT_EQ(err, "");
	long p = rootbg::root_pixmap_prop(dpy, "ESETROOT_PMAP_ID");
	EXPECT_GT(p, 0);
	EXPECT_EQ(rootbg::root_pixmap_prop(dpy, "_XROOTPMAP_ID"), p);
	XWindowAttributes wa;
	EXPECT_NE(XGetWindowAttributes(dpy, logo, &wa), 0) << "xlogo lives on";
	// With WNOHANG, 0 means the child is still running; a killed one would return its pid.
	EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0);
	kill(pid, SIGTERM);
	waitpid(pid, nullptr, 0);
}

} // namespace
