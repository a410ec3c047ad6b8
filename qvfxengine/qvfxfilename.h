// File names made from plug-in identifiers: characters that a file name cannot hold become "_".
#pragma once

// Replaces \ / : * ? " < > | and control characters in place.
void Qvfx_MakeFileNameValid(wchar_t* name);
