// cpp configuration module: runs the C preprocessor over a configuration file with definitions of the display and host, and has tarq read the result.
#include <string>

#include "Preprocess.h"

namespace {

const PreprocOption cpp_options[] = {
	{"-cppopt", true, [](PreprocRun &r, const char *v) { r.options += std::string(v) + " "; }},
	{"-cppprog", true, [](PreprocRun &r, const char *v) { r.prog = v; }},
	{nullptr, false, nullptr},
};

const PreprocDialect cpp_dialect = {
	"TarqCpp",
	"[TarqCpp][cpp_defs]",
	"[TarqCpp][cpp_def]",
	"cpp_defs",
	"cpp",
	"SHAPE XPM Cpp ",
	true,
	false,
	true,
	cpp_options,
	"/lib/cpp",
	// The data directory is an include directory.
	[] { return "-I" + preproc_quote(TARQ_DATADIR) + " "; },
	[](const PreprocRun &, const std::string &name, const std::string &value) {
		return "#define " + name + " " + value + "\n";
	},
	[](const PreprocRun &) { return std::string(); },
	[](const PreprocRun &r) { return "#include \"" + r.file + "\"\n"; },
	[](const PreprocRun &r, const std::string &out) { return r.prog + " " + r.options + " >" + out + "\n"; },
};

} // namespace

int main(int argc, char **argv)
{
	return preproc_main(cpp_dialect, argc, argv);
}
