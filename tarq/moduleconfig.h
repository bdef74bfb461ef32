// The module configuration store: '*' lines kept in definition order, sent live and in the Send_ConfigInfo answer; DestroyModuleConfig.
#pragma once

#include "module_list.h"

// One stored module configuration line.
typedef struct moduleInfoList
{
	char *data;
	unsigned char alias_len;
	struct moduleInfoList *next;
} moduleInfoList;

// First stored line, NULL when the store is empty.
extern moduleInfoList *modlistroot;

// Stores one '*' line (its trailing newline removed in place) and sends it to the modules that asked for live lines.
void ModuleConfig(char *action);
// Appends a line to the store (the colon form stored without its colon) and returns the entry.
moduleInfoList *AddToModList(char *tline);
// Sends the stored line to the module when it matches match (NULL matches every line).
void SendConfigToModule(tmodule *module, const moduleInfoList *entry, const char *match, int match_len);

void CMD_Send_ConfigInfo(cond_rc_t *cond_rc, const exec_context_t *exc, char *action);
void CMD_DestroyModuleConfig(cond_rc_t *cond_rc, const exec_context_t *exc, char *action);

// One sender per kind of line of the Send_ConfigInfo answer.
void send_desktop_geometry(tmodule *module);
void send_image_path(tmodule *module);
void send_color_limit(tmodule *module);
void send_xinerama_state(tmodule *module);
void send_colorsets(tmodule *module);
void send_click_time(tmodule *module);
void send_move_threshold(tmodule *module);
void send_desktop_names(tmodule *module);
void send_ignore_modifiers(tmodule *module);
