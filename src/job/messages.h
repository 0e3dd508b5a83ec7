#pragma once
// Progress messages from a worker to whoever shows the job: numbers and
// parameters as the desktop window receives them. Posting never waits.
#include <cstdint>

namespace ardoven {

enum MessageNumber : int {
  kMsgBusy = 1324,             // w 0: busy state; w 1: chunk counter starts
  kMsgThreadDone = 1325,       // w slot
  kMsgChunkCount = 1326,       // w slot, l expected chunks
  kMsgChunksDone = 1327,       // w slot, l chunks done
  kMsgDiagnostic = 1328,       // w code, l value (log only)
  kMsgChunkLog = 1329,         // w a, l b
  kMsgWritingRegion = 1330,    // w region x, l region z
  kMsgGeneratingPlanets = 1331,
  kMsgSpawn = 1332,            // w 1/2/3 for x/y/z, l coordinate
  kMsgGeneratingRegion = 1333, // w region x, l region z
  kMsgLightingRegion = 1334,   // w region x, l region z
  kMsgCurrentTime = 1335,
  kMsgGeneratingTunnels = 1336,
  kMsgTunnelCounterStart = 1337,
  kMsgTunnel = 1338,           // w tunnel number, l chain length
  kMsgTunnelCounterEnd = 1339,
  kMsgProgressMax = 1340,      // w maximum
  kMsgProgressPos = 1341,      // w position
  kMsgGeneratingSpheres = 1342,
  kMsgFileSize = 1343,         // l bytes
  kMsgPreviewSize = 1344,      // w width, l height
  kMsgPreviewShow = 1345,
  kMsgPreviewPixel = 1346,     // w x * 65536 + y, l colour
  kMsgDisableWindow = 1347,
  kMsgEnableWindow = 1348,
  kMsgGeneratingHeightmap = 1349,
  kMsgHeightmapOases = 1350,
  kMsgHeightmapVillages = 1351,
  kMsgPreparingPreview = 1352,
  kMsgFirst = 1324,
  kMsgLastHandled = 1424,
};

// Diagnostic codes of kMsgDiagnostic.
inline constexpr std::int32_t kDiagStructuresLibrary = 9999;
inline constexpr std::int32_t kDiagStructureCount = 9000;
inline constexpr std::int32_t kDiagRegionFileFailed = 300;
inline constexpr std::int32_t kDiagRegionFileFailedValue = -2000;

// Receiver of worker messages. post() must be safe to call from any thread
// and must not block for long.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void post(int number, std::int32_t w, std::int32_t l) = 0;
};

// Discards everything.
class NullSink final : public MessageSink {
 public:
  void post(int, std::int32_t, std::int32_t) override {}
};

}  // namespace ardoven
