#pragma once
// Start-up of the field-frames library: nFrames::Inicializar fills the frame-factory hooks the
// data modules call (datamodules/nGanchosFrame.h) with the frames' own routines. Programs and
// test suites call it once; later calls do nothing.
namespace nFrames {
void Inicializar();
}
