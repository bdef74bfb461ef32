// m4 configuration module: runs m4 over a configuration file with definitions of the display and host, and has tarq read the result.
#include <string>

#include "Preprocess.h"

namespace {

// Describes m4 to the shared preproc_main: the option handlers store their settings in a
// PreprocRun, and the dialect's functions later read it to write the definitions, the quote
// change, the include line and the shell command. The prefix setting must reach both the generated
// text and the command, or m4 would not recognise the builtin names.
std::string builtin(const PreprocRun &r)
{
	return r.prefix ? "m4_" : "";
}

const PreprocOption m4_options[] = {
	{"-m4-prefix", false, [](PreprocRun &r, const char *) { r.prefix = true; }},
	{"-m4-prefix-defines", false, [](PreprocRun &r, const char *) { r.prefix_defines = true; }},
	{"-m4opt", true, [](PreprocRun &r, const char *v) { r.options += std::string(v) + " "; }},
	{"-m4-squote", true,
		[](PreprocRun &r, const char *v) {
			r.squote = v;
			// Setting either quote is enough to have the changequote line written, with both
			// quotes in it.
			r.default_quotes = false;
		}},
	{"-m4-equote", true,
		[](PreprocRun &r, const char *v) {
			r.equote = v;
			r.default_quotes = false;
		}},
	{"-m4prog", true, [](PreprocRun &r, const char *v) { r.prog = v; }},
	{nullptr, false, nullptr},
};

const PreprocDialect m4_dialect = {
	"TarqM4",
	"[TarqM4][m4_defs]",
	"[TarqM4][m4_def]",
	"m4_defs",
	"m4",
	"SHAPE XPM M4 ",
	false,
	true,
	false,
	m4_options,
	"m4",
	[] { return std::string(1, ' '); },
	[](const PreprocRun &r, const std::string &name, const std::string &value) {
		// m4 strips one quote level when it reads the define and the other when the macro is
		// expanded, so a value that contains macro names stays literal. With ` and ' the value 100
		// is written as ``100''.
		return builtin(r) + "define(" + (r.prefix_defines ? "m4_" : "") + name + "," + r.squote + r.squote +
			value + r.equote + r.equote + ")" + builtin(r) + "dnl\n";
	},
	[](const PreprocRun &r) {
		if (r.default_quotes)
		{
			return std::string();
		}
		return builtin(r) + "changequote(" + r.squote + ", " + r.equote + ")" + builtin(r) + "dnl\n";
	},
	[](const PreprocRun &r) { return builtin(r) + "include(" + r.squote + r.file + r.equote + ")\n"; },
	[](const PreprocRun &r, const std::string &out) {
		if (r.prefix)
		{
			return r.prog + " --prefix-builtins " + r.options + " > " + out + "\n";
		}
		return r.prog + "  " + r.options + " > " + out + "\n";
	},
};

} // namespace

int main(int argc, char **argv)
{
	return preproc_main(m4_dialect, argc, argv);
}
