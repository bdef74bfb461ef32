// Button bar test helper: a fresh root container per test, lines fed through the parser, standard error captured.
#pragma once

#include <gtest/gtest.h>

#include "TarqButtons.h"
#include "button_tree.h"

struct ButtonsTest : ::testing::Test
{
	void SetUp() override
	{
		UberButton = (button_info *)calloc(1, sizeof(button_info));
		UberButton->BWidth = UberButton->BHeight = 1;
		MakeContainer(UberButton);
		ActiveButton = CurrentButton = nullptr;
	}
	void TearDown() override
	{
		free_button(UberButton);
		UberButton = nullptr;
	}
};
