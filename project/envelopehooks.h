// Hands envelope and automation code the current project's dirty word and the update words.
#pragma once

void Project_InstallEnvelopeHooks();
