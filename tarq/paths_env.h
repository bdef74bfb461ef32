// Search paths, environment and message commands: image, locale and module paths, SetEnv, PropertyChange, Echo and PrintInfo.
#pragma once

// The search path for module programs; at first the module directory fixed at build time.
extern char *ModulePath;

// The common body of IconPath and PixmapPath (named by command in its messages): the directories of pre_path are
// searched before the current image path.
void obsolete_imagepaths(const char *command, const char *pre_path);
