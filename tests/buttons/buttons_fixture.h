// Button bar test helper: a fresh root container per test, lines fed through the configuration reader, standard error and commands captured.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TarqButtons.h"
#include "button_tree.h"
#include "config.h"

struct ButtonsTest : ::testing::Test
{
	// The module's command pipe: what the parser sends to the window manager ends up here.
	int commands[2] = {-1, -1};
	button_info *current = nullptr;

	void SetUp() override
	{
		UberButton = (button_info *)calloc(1, sizeof(button_info));
		UberButton->BWidth = UberButton->BHeight = 1;
		MakeContainer(UberButton);
		current = UberButton;
		ActiveButton = CurrentButton = nullptr;
		ASSERT_EQ(pipe(commands), 0);
		fcntl(commands[0], F_SETFL, O_NONBLOCK);
		fd[0] = commands[1];
		fd[1] = -1;
		w = h = -1;
		button_width = button_height = 0;
		has_button_geometry = 0;
		free(config_file);
		config_file = nullptr;
	}
	void TearDown() override
	{
		free_button(UberButton);
		UberButton = nullptr;
		close(commands[0]);
		close(commands[1]);
		fd[0] = -1;
		free(config_file);
		config_file = nullptr;
	}

	// A fresh root, for tables of cases.
	void reset()
	{
		TearDown();
		SetUp();
	}

	// Feeds the lines to the reader as the window manager's stored lines behind the alias; returns standard error.
	std::string parse(const std::vector<std::string> &lines)
	{
		::testing::internal::CaptureStderr();
		feed(lines);
		return ::testing::internal::GetCapturedStderr();
	}
	// The same without capturing, for death tests (which capture themselves).
	void feed(const std::vector<std::string> &lines)
	{
		for (const std::string &l : lines)
		{
			std::vector<char> text(l.begin(), l.end());
			text.push_back(0);
			ParseConfigLine(&current, text.data());
		}
	}

	// The texts of the command frames sent so far.
	std::vector<std::string> sent()
	{
		std::vector<std::string> out;
		unsigned long head[2];
		while (read(commands[0], head, sizeof(head)) == (ssize_t)sizeof(head))
		{
			std::string text(head[1], '\0');
			EXPECT_EQ(read(commands[0], &text[0], head[1]), (ssize_t)head[1]);
			unsigned long cont;
			EXPECT_EQ(read(commands[0], &cont, sizeof(cont)), (ssize_t)sizeof(cont));
			out.push_back(text);
		}
		return out;
	}

	// Button k of container ub (the root by default), in definition order before layout.
	button_info *button(int k, button_info *ub = nullptr)
	{
		ub = ub ? ub : UberButton;
		return k < ub->c->num_buttons ? ub->c->buttons[k] : nullptr;
	}
};
