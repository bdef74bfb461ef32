// The module's menu tree, its restart function and the settings dialog, as window-manager commands.
#include <stdio.h>

#include "Animate.h"

namespace {

// One menu entry: menu, label, then the action (an option line of this module when set is true).
std::string entry(const char *menu, const std::string &label, const std::string &action, bool set = true)
{
	// The module name is appended to the menu name, so modules under different aliases keep
	// separate menus. With set true the action takes the form ParseConfigLine accepts: Delay 10 in
	// MenuDelay becomes *TarqAnimateDelay 10 under the default name.
	return "AddToMenu " + std::string(menu) + MyName + " \"" + label + "\" " + (set ? "*" + MyName : "") + action;
}


} // namespace

// The menu names occur in the destroy list, in the popup entries and in the submenu table, and
// must agree in all three. Destroying comes first, so that the entries added later do not join
// those left by an earlier run.
std::vector<std::string> MenuCommands()
{
	const std::string &n = MyName;
	std::vector<std::string> c;
	for (const char *m : {"Menu", "MenuIterations", "MenuEffects", "MenuWidth", "MenuTwist", "MenuDelay", "MenuColor"})
	{
		c.push_back("DestroyMenu " + std::string(m) + n);
	}
	c.push_back("AddToMenu Menu" + n + " \"Animation Main Menu\" Title");
	const std::pair<const char *, const char *> popups[] = {{"&E. Effects", "MenuEffects"},
		{"&I. Iterations", "MenuIterations"}, {"&T. Twists", "MenuTwist"}, {"&L. Line Width", "MenuWidth"},
		{"&D. Delays", "MenuDelay"}, {"&X. Color for XOR", "MenuColor"}};
	for (const auto &p : popups)
	{
		// These actions are window manager commands, not options of this module, hence the false.
		c.push_back(entry("Menu", p.first, "Popup " + std::string(p.second) + n, false));
	}
	c.push_back(entry("Menu", "&C. Custom Settings", "Custom"));
	c.push_back(entry("Menu", "&S. Save Config", "Save"));
	c.push_back(entry("Menu", "&Z. Stop Animation", "Stop"));
	c.push_back(entry("Menu", "&R. Restart Animation", "FuncRestart" + n, false));

	c.push_back("DestroyFunc FuncRestart" + n);
	// Stop has to precede the start of the new module, so that the running one is told to end
	// first. The name is passed as an argument, so the new one answers to the same options.
	c.push_back("AddToFunc FuncRestart" + n + " \"I\" *" + n + "Stop");
	c.push_back("AddToFunc FuncRestart" + n + " \"I\" Module TarqAnimate " + n);

	// Submenus: title, then (hot key, label value, option value) rows.
	struct Sub
	{
		const char *menu;
		const char *title;
		// Begins the action and must be a name in the option table of ParseConfigLine.
		const char *option;
		std::vector<std::vector<std::string>> rows; // key, label suffix, value
	};
	// The label and the value sent may differ: the delay shown as 1/100 sec sends 10, as delays
	// are in milliseconds, and Black^White sends None, which clears the colour.
	const Sub subs[] = {
		{"MenuIterations", "Iterations", "Iterations",
			{{"1", "1", "1"}, {"2", "2", "2"}, {"3", "4", "4"}, {"4", "8", "8"}, {"5", "16", "16"}, {"6", "32", "32"}}},
		{"MenuWidth", "Line Width", "Width",
			{{"1", "0 (fast)", "0"}, {"2", "1", "1"}, {"3", "2", "2"}, {"4", "4", "4"}, {"5", "6", "6"},
				{"6", "8", "8"}}},
		{"MenuTwist", "Twists (Twist, Turn, Flip only)", "Twist",
			{{"1", ".25", ".25"}, {"2", ".50", ".50"}, {"3", "1", "1"}, {"4", "2", "2"}}},
		{"MenuDelay", "Delays", "Delay", {{"1", "1/1000 sec", "1"}, {"2", "1/100 sec", "10"}, {"3", "1/10 sec", "100"}}},
		{"MenuColor", "Colors", "Color",
			{{"1", "Black^White", "None"}, {"2", "White", "white"}, {"3", "Black", "black"}, {"4", "Grey", "grey"},
				{"5", "Green", "green"}, {"6", "Blue", "blue"}, {"7", "Red", "red"}, {"8", "Cyan", "cyan"},
				{"9", "Yellow", "yellow"}, {"A", "Magenta", "magenta"}, {"B", "DodgerBlue", "DodgerBlue"},
				{"C", "SteelBlue", "SteelBlue"}, {"D", "Chartreuse", "chartreuse"}, {"E", "Wheat", "wheat"},
				{"F", "Turquoise", "turquoise"}}},
		{"MenuEffects", "Effects", "Effect",
			{{"1", "Random", "Random"}, {"2", "Flip", "Flip"}, {"3", "Frame", "Frame"}, {"4", "Frame3D", "Frame3D"},
				{"5", "Lines", "Lines"}, {"6", "Turn", "Turn"}, {"7", "Twist", "Twist"}, {"N", "None", "None"}}},
	};
	for (const Sub &s : subs)
	{
		c.push_back("AddToMenu " + std::string(s.menu) + n + " \"" + s.title + "\" Title");
		// the line width labels read "Line Width", the others the option's own name
		std::string label_word = std::string(s.option) == "Width" ? "Line Width" : s.option;
		for (const auto &r : s.rows)
		{
			// The first width row gives the label "&1. Line Width 0 (fast)" and the action Width
			// 0.
			c.push_back(entry(s.menu, "&" + r[0] + ". " + label_word + " " + r[1],
				std::string(s.option) + " " + r[2]));
		}
	}
	return c;
}

// Stores the on or off state of every effect in the table first, then builds the dialog from it
// and the current settings. The lines only describe the dialog; the caller must send them before
// it starts the form module.
std::vector<std::string> FormLines()
{
	int current = CurrentEffectRow();
	for (int i = 0; i < EFFECT_COUNT; i++)
	{
		// When no row matches, current is -1 and all buttons are off. None has no choice in the
		// dialog, so with that effect no choice is on either.
		effects[i].button = i == current ? "on" : "off";
	}
	const std::string f = "*Form" + MyName;
	const std::string &n = MyName;
	std::vector<std::string> l;
	l.push_back("DestroyModuleConfig Form" + n + "*");
	l.push_back(f + "WarpPointer");
	l.push_back(f + "Line         center");
	l.push_back(f + "Text         \"Custom settings for " + n + "\"");
	auto gap = [&]() {
		l.push_back(f + "Line         left");
		l.push_back(f + "Text         \"\"");
	};
	gap();
	l.push_back(f + "Line         left");
	l.push_back(f + "Text         \"Effect:\"");
	l.push_back(f + "Selection    meth single");
	// The names in capitals are repeated in the Effect command below, which turns the selected one
	// into an effect name. The labels array runs parallel to this one.
	const std::pair<const char *, int> rows[] = {{"RANDOM", EFFECT_RANDOM}, {"FLIP", EFFECT_FLIP},
		{"FRAME", EFFECT_FRAME}, {"FRAME3D", EFFECT_FRAME3D}, {"LINES", EFFECT_LINES}, {"TURN", EFFECT_TURN},
		{"TWIST", EFFECT_TWIST}};
	const char *labels[] = {"Random", "Flip", "Frame", "Frame3d", "Lines", "Turn", "Twist"};
	for (size_t i = 0; i < 7; i++)
	{
		l.push_back(f + "Choice " + rows[i].first + " " + rows[i].first + " " + effects[rows[i].second].button + " \"" +
			labels[i] + "\"");
	}
	gap();
	l.push_back(f + "Line         left");
	char twist[64];
	snprintf(twist, sizeof(twist), "%f", (double)Animate.twist);
	// The quotes are split between these strings and the loop below: the loop opens the quote of
	// the text and closes the quote of the input value.
	const std::pair<const char *, std::string> inputs[] = {
		{"Iterations:\"", "Input        Iterations 5 \"" + std::to_string(Animate.iterations)},
		{"Twists:\"", "Input        Twists 10 \"" + std::string(twist)},
		{"Linewidth:\"", "Input        Linewidth 3 \"" + std::to_string(Animate.width)},
		{"Delays:\"", "Input        Delays 5 \"" + std::to_string(Animate.delay)}};
	for (const auto &in : inputs)
	{
		l.push_back(f + "Text         \"" + in.first);
		l.push_back(f + in.second + "\"");
	}
	gap();
	l.push_back(f + "Line         left");
	l.push_back(f + "Text         \"Color:\"");
	// Black^White stands for no colour, and ParseConfigLine turns it back into null when the
	// dialog sends it.
	l.push_back(f + "Input        Color 20 \"" + std::string(Animate.color ? Animate.color : "Black^White") + "\"");
	gap();
	l.push_back(f + "Line         expand");
	// Adds the same six option lines to whichever button was pushed last, so it must directly
	// follow its Button line. The names in parentheses are those of the input fields above.
	// Frame3d differs in case from the table name, but effect names are compared without regard to
	// case.
	auto apply = [&]() {
		for (const char *c : {"Iterations $(Iterations)", "Twist $(Twists)", "Width $(Linewidth)", "Delay $(Delays)",
				 "Color $(Color)",
				 "Effect $(RANDOM?Random)$(FLIP?Flip)$(FRAME?Frame)$(FRAME3D?Frame3d)$(LINES?Lines)$(TURN?Turn)$(TWIST?"
				 "Twist)"})
		{
			l.push_back(f + "Command      *" + n + c);
		}
	};
	l.push_back(f + "Button       continue \"F1 - Apply\" F1");
	apply();
	l.push_back(f + "Button       continue \"F2 - Apply & Save\" F2");
	apply();
	// Save comes after the settings, so that the file is written with the new values.
	l.push_back(f + "Command      *" + n + "Save");
	l.push_back(f + "Button       restart   \"F3 - Reset\" F3");
	l.push_back(f + "Button       quit \"F4 - Dismiss\" F4");
	l.push_back(f + "Command Nop");
	return l;
}

// Uses the main menu's name again, so the full menu gives way to a title and one entry that starts
// the module.
std::vector<std::string> StopMenuCommands()
{
	const std::string &n = MyName;
	return {"DestroyMenu Menu" + n, "AddToMenu Menu" + n + " \"" + n + "\" Title",
		"AddToMenu Menu" + n + " \"&0. Start TarqAnimate\" Module " + n};
}
