/*
 * Chooses what stands before the backend's host: a player when a replay is given, which wins over
 * recording, else a recorder, else nothing.
 */
#include "platform/backend.h"
#include "platform/replay/player.h"
#include "platform/replay/recorder.h"

namespace gz {

std::unique_ptr<Host> layerForReplays(std::unique_ptr<Host> backend, const PlatformOptions& options) {
    if (options.replay) {
        return std::make_unique<ReplayPlayer>(std::move(backend), *options.replay, !options.headless);
    }
    if (options.recordGames) {
        return std::make_unique<GameRecorder>(std::move(backend));
    }
    return backend;
}

}  // namespace gz
