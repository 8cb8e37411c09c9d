#pragma once
// Kivy's image loader without its poll at every frame.
//
// Once started, Kivy's loader hands its queue to the worker pool from a clock event of
// interval 0, kept for good: an idle window still runs a callback at every frame. With this,
// the queue is handed over by the trigger the loader already fires when an image is queued
// or loaded, and the interval event is taken off the clock. Called once per process is
// enough; later calls change nothing.
namespace quorv::toolkit {

void keep_image_loader_quiet();

}  // namespace quorv::toolkit
