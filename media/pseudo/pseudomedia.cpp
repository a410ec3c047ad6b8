#include "media/pseudo/pseudomedia.h"

#include "media/mpool/pseudoreaders.h"
#include "media/pseudo/subclipfile.h"

void PseudoMedia_Install() {
    HvPseudoReaderFactories factories{};
    factories.subclipCreate = SubClipFile_Create;
    Media_SetPseudoReaders(&factories);
}

void PseudoMedia_Uninstall() {
    Media_SetPseudoReaders(nullptr);
}
