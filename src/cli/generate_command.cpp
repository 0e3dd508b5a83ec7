#include "cli/generate_command.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <iostream>
#include <memory>
#include <thread>

#include "mapinfo/map_info.h"
#include "cli/progress_display.h"
#include "cli/render_command.h"
#include "cli/stop_signals.h"
#include "job/job.h"
#include "job/message_queue.h"
#include "job/progress_model.h"
#include "random/rnd.h"
#include "settings/field_access.h"
#include "settings/loader.h"
#include "settings/validation.h"
#include "worlds/desert/preview_picture.h"
#include "worlds/flat/structures_library.h"
#include "worlds/generate.h"

namespace ardoven::cli {

namespace {

struct GenerateOptions {
  std::string folder;
  std::string settings_file;
  std::string name;
  std::string type;
  std::string width, length, size;
  std::string seed;
  bool populate = false;
  std::string game_type;
  bool structures = false;
  bool rain = false, thunder = false;
  std::string rain_time, thunder_time;
  std::string time_of_day;
  std::string border;
  std::vector<std::string> sets;
  bool overwrite = false;
  int threads = 0;
  bool quiet = false;
  bool previews = false;       // desert: preview pictures next to the map
  bool only_previews = false;  // desert: "Generate only previews"
  bool render = false;
};

const std::vector<std::pair<std::string, int>> kWorldTypes = {
    {"flat", 0},    {"original", 1},   {"forest", 2},     {"desert", 3},
    {"islands", 4}, {"planetoids", 5}, {"biospheres", 6}, {"tunnels", 7},
};
const std::vector<std::pair<std::string, int>> kBorders = {{"normal", 0}, {"wall", 1}, {"void", 2}, {"castle", 3}};
const std::vector<std::pair<std::string, int>> kGameTypes = {{"survival", 0}, {"creative", 1}, {"hardcore", 2}};

struct FriendlyField {
  const char* option;
  const char* field;
  const char* help;
};
const FriendlyField kFriendlyFields[] = {
    {"--layers", "layers", "Flat layers from the bottom, WIDTH:BLOCK[:DATA],... (blocks by id or name)"},
    {"--planet-type", "planet_type", "Planetoids: 0 sphere, 1 cube"},
    {"--sea", "map_type", "Planetoids: 0 open sky, 1 water below, 2 lava below"},
    {"--density", "density", "Planetoids or tunnels density in percent"},
    {"--wall-block", "wall_block", "Wall border: block id or name"},
    {"--wall-thickness", "wall_thickness", "Wall border: thickness in blocks, 1..16"},
    {"--void-width", "void_width", "Void border: width in chunks"},
    {"--towers", "towers", "Castle wall: 1 with towers, 0 without"},
    {"--interior", "interior", "Castle wall: 1 with interior"},
    {"--rails", "rails", "Castle wall: 1 with rails around the map"},
    {"--loopholes", "loopholes", "Castle wall: 1 with loopholes"},
    {"--xp-level", "xp_level", "Player: experience level"},
    {"--health", "health", "Player: health"},
    {"--food-level", "food_level", "Player: food level"},
};

int lookup(const std::vector<std::pair<std::string, int>>& table, const std::string& name) {
  for (const auto& [key, value] : table)
    if (key == name) return value;
  return -1;
}

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void print_messages(const CheckMessages& messages) {
  for (const auto& m : messages)
    if (m.kind == CheckKind::Notice) std::cerr << "Notice: " << m.text << "\n";
}

// A number option as typed: optional sign and digits. Ranges are the
// window's checks; a text that is no number at all is named with its option.
void require_whole_number(const char* option, const std::string& text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  const bool whole = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  if (!text.empty() && !whole) throw UsageError(std::string(option) + ": '" + text + "' is not a whole number");
}

void require(const std::string& error) {
  if (!error.empty()) throw UsageError(error);
}

void require(const CheckMessages& messages) {
  print_messages(messages);
  require(first_error(messages));
}

// Settings in this order: defaults, the settings file, the options and the
// --set assignments in the order given; then every check the window makes,
// with the general fields checked as the texts the window would hold.
AllSettings build_settings(const GenerateOptions& o, bool& seed_drawn) {
  AllSettings s;
  bool seed_known = false;
  if (!o.settings_file.empty()) {
    SettingsLoader loader;
    const OpenResult opened = loader.open(o.settings_file);
    require(opened.error);
    if (opened.summary.needs_confirmation) {
      std::cerr << "Notice: " << kLoadDevelopmentWarning << " Loading it anyway.\n";
    }
    require(loader.load(s));
    seed_known = true;
    // The file describes a map of its own name: regenerate that one.
    if (!opened.summary.map_name.empty()) s.general.map_name = opened.summary.map_name;
  }
  GeneralSettings& g = s.general;
  if (!o.type.empty()) {
    const int t = lookup(kWorldTypes, o.type);
    if (t < 0) throw UsageError("Unknown world type \"" + o.type + "\"");
    require(change_world_type(s, t));
    s.world_type = t;
  }
  if (!o.name.empty()) g.map_name = o.name;
  if (o.populate) g.populate = 1;
  if (!o.game_type.empty()) {
    const int t = lookup(kGameTypes, o.game_type);
    if (t < 0) throw UsageError("Unknown game type \"" + o.game_type + "\" (survival, creative or hardcore)");
    g.game_type = t;
  }
  if (o.structures) g.map_features = 1;
  if (o.rain) g.raining = 1;
  if (o.thunder) g.thundering = 1;
  if (!o.border.empty()) {
    const int b = lookup(kBorders, o.border);
    if (b < 0) throw UsageError("Unknown border \"" + o.border + "\" (normal, wall, void or castle)");
    s.border.border_kind = static_cast<std::uint8_t>(b);
  }
  for (const auto& assignment : o.sets) {
    require(set_field_assignment(s, s.world_type, assignment));
    if (assignment.rfind("seed=", 0) == 0) seed_known = true;
  }
  if (o.previews || o.only_previews) {
    if (s.world_type != static_cast<int>(WorldType::Desert)) throw UsageError("Previews are made only for desert maps");
    s.desert.heightmap_preview = 1;
    if (o.only_previews) s.desert.only_previews = 1;
  }
  // The window's Thundering box is enabled only while Raining is checked.
  if (g.thundering != 0 && g.raining == 0) throw UsageError("Thundering needs raining (--rain)");

  require_whole_number("--width", o.width);
  require_whole_number("--length", o.length);
  require_whole_number("--size", o.size);
  require_whole_number("--seed", o.seed);
  require_whole_number("--rain-time", o.rain_time);
  require_whole_number("--thunder-time", o.thunder_time);
  GeneralInput general;
  general.world_type = s.world_type;
  general.width = o.width.empty() ? (o.size.empty() ? std::to_string(g.map_width) : o.size) : o.width;
  // "Square map" is on by default: the length follows the width unless given.
  general.length = !o.length.empty()  ? o.length
                   : !o.size.empty()  ? o.size
                   : !o.width.empty() ? o.width
                                      : std::to_string(g.map_length);
  general.rain_time = o.rain_time.empty() ? std::to_string(g.rain_time) : o.rain_time;
  general.thunder_time = o.thunder_time.empty() ? std::to_string(g.thunder_time) : o.thunder_time;
  general.hours = std::to_string(g.hours);
  general.minutes = std::to_string(g.minutes);
  if (!o.time_of_day.empty()) {
    const auto colon = o.time_of_day.find(':');
    if (colon == std::string::npos) throw UsageError("Time of day must be given as HOURS:MINUTES");
    general.hours = o.time_of_day.substr(0, colon);
    general.minutes = o.time_of_day.substr(colon + 1);
    require_whole_number("--time", general.hours);
    require_whole_number("--time", general.minutes);
  }
  seed_drawn = false;
  if (!o.seed.empty()) {
    general.sid = o.seed;
  } else if (seed_known) {
    general.sid = std::to_string(g.seed);
  } else {
    Rnd clock_seeded;
    general.sid = std::to_string(clock_seeded.NextLong());
    seed_drawn = true;
  }
  GeneralValues values;
  require(check_general(general, values));
  g.map_width = values.width;
  g.map_length = values.length;
  g.seed = values.seed;
  g.hours = values.hours;
  g.minutes = values.minutes;
  g.rain_time = values.rain_time;
  g.thunder_time = values.thunder_time;
  require(check_map_name(g.map_name));
  require(check_all(s));
  return s;
}

// generate --render: the map is complete, its picture is not (the drawing
// was stopped by a signal or failed).
constexpr int kExitMapWithoutPicture = 3;

int threads_to_use(int requested) {
  if (requested > 0) return requested;
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

int run_generate(const GenerateOptions& o) {
  // Progress and results go to a pipe that may close early (| head): the
  // job and its exit code must not depend on that.
  std::signal(SIGPIPE, SIG_IGN);
  // An empty FOLDER would silently mean the current folder.
  if (o.folder.empty()) {
    std::cerr << "Error: FOLDER is empty (give . for the current folder)\n";
    return 2;
  }
  AllSettings s;
  bool seed_drawn = false;
  try {
    s = build_settings(o, seed_drawn);
  } catch (const UsageError& e) {
    std::cerr << "Error: " << e.what() << "\n";
    return 2;
  }
  if (!world_type_available(s.world_type)) {
    std::cerr << "Error: This world type cannot be generated by this build yet\n";
    return 2;
  }
  if (seed_drawn) std::cout << "SID: " << s.general.seed << "\n";

  std::error_code ec;
  std::filesystem::path folder = std::filesystem::absolute(o.folder, ec);
  if (ec) folder = o.folder;
  const auto map_folder = map_folder_of(folder, s.general.map_name);
  // A swap an interrupted job left half-done is completed first: the map is
  // then whole again, whether it is to be rewritten or not.
  if (!report_recovery(recover_map_folder(map_folder))) return 1;
  // A folder with level.dat, settings.txt or region files holds a map; the
  // job replaces it only when the new map is complete.
  if (map_exists(map_folder) && !o.overwrite) {
    std::cerr << "Error: Map already exists: " << map_folder.string() << " (use --overwrite to rewrite it)\n";
    return 2;
  }

  const auto structures = StructuresLibrary::load_beside_program();
  std::string error;
  auto request = prepare_job(s, folder, threads_to_use(o.threads), structures.get(), error);
  if (!request) {
    std::cerr << "Error: " << error << "\n";
    return 2;
  }
  request->overwrite_confirmed = o.overwrite;
  if (o.overwrite && makes_only_previews(s) && map_exists(map_folder)) {
    std::cerr << "Notice: " << kOnlyPreviewsOverwriteNotice << " (" << map_folder.string() << ")\n";
  }

  // A file over the process's size limit then fails its write, and the job
  // ends as failed and cleans up, instead of the program being killed.
  std::signal(SIGXFSZ, SIG_IGN);

  MessageQueue queue;
  ProgressModel model(s.level);
  model.keep_log = false;  // the terminal shows no log
  ProgressDisplay display(model, !o.quiet && isatty(STDERR_FILENO) != 0);
  // From here on a stop signal stops the job instead of ending the program
  // with the job's files left behind.
  StopSignals signals;
  std::unique_ptr<Job> job = Job::start(std::move(*request), queue, error);
  if (!job) {
    for (const auto& m : queue.drain()) model.handle(m.number, m.w, m.l);
    model.reset_after_job();
    std::cerr << "Error: " << error << "\n";
    return 1;
  }
  if (!job->notice().empty()) std::cout << job->notice() << "\n";

  // The level waiter runs beside the message loop, as in the window.
  std::atomic<bool> finished{false};
  auto waiter = std::async(std::launch::async, [&job, &queue, &finished] {
    JobResult result = job->wait();
    finished.store(true);
    queue.wake();
    return result;
  });
  bool stop_sent = false;
  while (!finished.load()) {
    queue.wait_for(std::chrono::milliseconds(100));
    if (signals.received() != 0 && !stop_sent) {
      job->request_stop();
      stop_sent = true;
      display.note("Termination done");
    }
    for (const auto& m : queue.drain()) model.handle(m.number, m.w, m.l);
    display.update();
    // Messages gather between looks, so that a job posting fast shares no
    // lock with this loop at every message (the terminal is redrawn a few
    // times a second at most anyway).
    if (!finished.load()) queue.pause(std::chrono::milliseconds(25));
  }
  const JobResult result = waiter.get();
  for (const auto& m : queue.drain()) model.handle(m.number, m.w, m.l);
  model.reset_after_job();
  display.finish();

  if (result.status == JobStatus::Complete && model.preview_visible) {
    // The preview the window would show, as a picture beside the map folder.
    const auto picture = folder / (s.general.map_name + "-preview.png");
    const std::string failed =
        write_preview_png(picture.string(), model.preview_width, model.preview_height, model.preview_pixels);
    if (failed.empty())
      std::cout << "Preview written to " << picture.string() << "\n";
    else
      std::cerr << "Error: preview not written: " << failed << "\n";
  }
  switch (result.status) {
    case JobStatus::Complete:
      std::cout << "Map generation complete\n" << result.time_text << "\n";
      for (const std::string& notice : result.notices) std::cout << "Notice: " << notice << "\n";
      if (makes_only_previews(s)) {
        std::cout << kOnlyPreviewsWritten << " (" << map_folder.string() << ")\n";
      } else {
        std::cout << "Map written to " << map_folder.string() << "\n";
      }
      if (o.render) {
        RenderRequest picture{map_folder, {}, {}, o.quiet};
        picture.options.threads = threads_to_use(o.threads);
        // The map is complete whatever happens to its picture: a stopped or
        // failed drawing has an exit code of its own.
        return render_map_folder(picture, &signals) == 0 ? 0 : kExitMapWithoutPicture;
      }
      return 0;
    case JobStatus::Aborted:
      std::cout << "Map generation aborted\n" << result.time_text << "\n";
      return signals.received() != 0 ? StopSignals::exit_code_for(signals.received()) : 1;
    case JobStatus::Failed:
      std::cerr << "Error: " << result.error << "\n"
                << "Map generation failed\n"
                << result.time_text << "\n";
      return 1;
  }
  return 1;
}

}  // namespace

void add_generate_command(CLI::App& app) {
  auto o = std::make_shared<GenerateOptions>();
  auto* cmd = app.add_subcommand("generate", "Generate a map into FOLDER/<map name>");
  cmd->add_option("FOLDER", o->folder, "Folder in which the map folder is made")->required();
  cmd->add_option("--settings", o->settings_file, "Start from the settings of a settings.txt (options override)")
      ->check(CLI::ExistingFile);
  cmd->add_option("--name", o->name,
                  "Map name (folder and level name; default \"New map\", or the name in the --settings file)");
  cmd->add_option("--type", o->type,
                  "World type: flat, original, forest, desert, islands, planetoids, biospheres, tunnels");
  cmd->add_option("--width", o->width, "Map width in chunks, 6..1024, even (the length follows unless given)");
  cmd->add_option("--length", o->length, "Map length in chunks, 6..1024, even");
  cmd->add_option("--size", o->size, "Map width and length in chunks");
  cmd->add_option("--seed", o->seed, "The SID (a 64-bit number); drawn at random when absent");
  cmd->add_flag("--populate", o->populate, "Populate chunks: let the game decorate the chunks");
  cmd->add_option("--game-type", o->game_type, "survival, creative or hardcore");
  cmd->add_flag("--structures", o->structures, "Set option \"Generate structures\"");
  cmd->add_flag("--rain", o->rain, "Raining");
  cmd->add_option("--rain-time", o->rain_time, "Seconds until rain starts or stops (default 2500)");
  cmd->add_flag("--thunder", o->thunder, "Thundering (needs --rain)");
  cmd->add_option("--thunder-time", o->thunder_time, "Seconds until thunder starts or stops (default 8000)");
  cmd->add_option("--time", o->time_of_day, "Time of day as HOURS:MINUTES (default 6:00)");
  cmd->add_option("--border", o->border, "Border: normal, wall, void or castle");
  cmd->add_option("--set", o->sets, "FIELD=VALUE for any field of the settings records (see --list-fields)")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  // Everyday record fields with options of their own; each is a --set.
  for (const auto& [option, field, help] : kFriendlyFields) {
    cmd->add_option_function<std::string>(
        option, [o, field = std::string(field)](const std::string& v) { o->sets.push_back(field + "=" + v); }, help);
  }
  // Runs while the arguments are read, so that it needs no FOLDER.
  cmd->add_flag_callback(
         "--list-fields",
         [] {
           for (const auto& f : settable_fields())
             std::cout << f.name << " (" << f.record << "): " << f.description << "\n";
           throw CLI::Success();
         },
         "List the fields --set accepts (no FOLDER needed)")
      ->trigger_on_parse();
  cmd->add_flag("--overwrite", o->overwrite, "Rewrite an existing map of the same name");
  cmd->add_option("--threads", o->threads, "Threads to use (default: all cores; the output is the same)")
      ->check(CLI::Range(1, 256));
  cmd->add_flag("-q,--quiet", o->quiet, "No progress line");
  cmd->add_flag("--previews", o->previews,
                "Desert: write the height-map, oasis and village previews as <map name>-preview.png beside the map");
  cmd->add_flag("--only-previews", o->only_previews, "Desert: Generate only previews (no region files)");
  cmd->add_flag("--render", o->render,
                "Draw the map from above into MAP_FOLDER/map.png when it is complete (exit code 3: the map is "
                "complete but the picture is not)");
  cmd->callback([o] { throw CLI::RuntimeError(run_generate(*o)); });
}

}  // namespace ardoven::cli
