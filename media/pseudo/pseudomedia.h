// Start-up hands the media pool the readers of pseudo media that this library makes.
#pragma once

// Installs the factories (idempotent); PseudoMedia_Uninstall removes them again at shut-down.
void PseudoMedia_Install();
void PseudoMedia_Uninstall();
