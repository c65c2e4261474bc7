// The panels of the sources that draw a picture or play media without a capture
// device: colour, image, slide show, text, web page, media file and playlist, and the
// Studio's own countdown, web text, input overlay, visualiser, clone and replay.
#include <algorithm>
#include <array>

#include "studio/kinds/kind_option.hpp"

namespace corvalith::studio {

namespace {

// Two groups for the file dialog, separated by a double semicolon, each a label with its patterns
// in brackets. The image and slide show panels share it.
constexpr std::string_view kImageFiles =
    "Image Files (*.bmp *.tga *.png *.jpeg *.jpg *.jxr *.gif *.psd *.webp);;All Files (*.*)";
// A media source's own file dialog: fewer patterns than a playlist's, in its own order.
constexpr std::string_view kMediaSourceFiles =
    "Media Files (*.mp4 *.m4v *.mov *.mkv *.ts *.webm *.mp3 *.aac *.wav *.m4a *.flac *.ogg);;All Files (*.*)";

// The array's size must equal the number of ids written. A size too large leaves empty entries at
// the end, and those would match an empty kind.
template <std::size_t N>
bool one_of(std::string_view kind, const std::array<std::string_view, N>& ids) {
  return std::find(ids.begin(), ids.end(), kind) != ids.end();
}

// Ties an option to another one in the same panel: key names that other option and value is what
// it must hold. The value's type counts, so a switch is compared with true or false and a list
// with a choice's stored value.
KindOption shown(KindOption o, std::string_view key, json::Value value) {
  return with_shown_when(std::move(o), key, std::move(value));
}

// Width and height are whole numbers from 0 to 16384, with no unit shown.
KindOptions colour() {
  return {new_kind_option("color", "Colour", "color_alpha"), number_option("width", "Width", "int", 0, 16384, 1),
          number_option("height", "Height", "int", 0, 16384, 1)};
}

KindOptions image() {
  return {with_file_filter(new_kind_option("file", "Image", "path"), kImageFiles),
          new_kind_option("unload", "Free memory when hidden", "bool"),
          new_kind_option("linear_alpha", "Blend edges in linear light", "bool")};
}

KindOptions slideshow() {
  // Built ahead of the list because the path kind and file filter are set as members here.
  auto files = new_kind_option("files", "Images", "editable_list");
  files.path = "files";
  files.filter = std::string(kImageFiles);
  // A slide lasts from 50 ms to 3600000 ms, one hour, in steps of 50 ms. The transition length may
  // be 0 and is offered for a fade alone, as a cut has no length to set.
  return {std::move(files),
          with_suffix(number_option("slide_time", "Each slide for", "int", 50, 3600000, 50), " ms"),
          list_option("transition", "Transition", {{"Fade", "fade"}, {"Cut", "cut"}}),
          shown(with_suffix(number_option("transition_speed", "Transition length", "int", 0, 3600000, 50), " ms"),
                "transition", "fade"),
          new_kind_option("loop", "Loop", "bool"), new_kind_option("randomize", "Shuffle", "bool")};
}

KindOptions text() {
  // The typed text and the text file are two sides of the from_file switch, so one of them shows
  // at a time. A change to one condition needs the opposite change to the other.
  auto body = shown(new_kind_option("text", "Text", "text"), "from_file", false);
  body.text_type = "multiline";
  // The background colour is picked without transparency, unlike the text colours, because its
  // opacity is a separate setting from 0 to 100%.
  return {new_kind_option("font", "Font", "font"),
          std::move(body),
          new_kind_option("from_file", "Read from file", "bool"),
          shown(with_file_filter(new_kind_option("text_file", "Text file", "path"), "Text Files (*.txt);;All Files (*.*)"),
                "from_file", true),
          new_kind_option("antialiasing", "Smooth edges", "bool"),
          new_kind_option("color1", "First colour", "color_alpha"),
          new_kind_option("color2", "Second colour", "color_alpha"),
          new_kind_option("outline", "Outline", "bool"),
          new_kind_option("drop_shadow", "Shadow", "bool"),
          number_option("custom_width", "Text box width", "int", 0, 4096, 1),
          new_kind_option("word_wrap", "Wrap lines", "bool"),
          list_option("align", "Align", {{"Left", "left"}, {"Centre", "center"}, {"Right", "right"}}),
          new_kind_option("bk_color", "Background", "color"),
          with_suffix(as_slider(number_option("bk_opacity", "Background opacity", "int", 0, 100, 1)), "%")};
}

// The is_local_file switch swaps the file field for the address field. Size and frame rate start
// at 1, so the panel can't ask for an empty page or one that never draws.
KindOptions web_page() {
  auto css = new_kind_option("css", "Your own CSS", "text");
  css.text_type = "multiline";
  return {new_kind_option("is_local_file", "From a file on this computer", "bool"),
          shown(with_file_filter(new_kind_option("local_file", "File", "path"), "HTML Files (*.html *.htm);;All Files (*.*)"),
                "is_local_file", true),
          shown(new_kind_option("url", "Address", "text"), "is_local_file", false),
          number_option("width", "Width", "int", 1, 8192, 1),
          number_option("height", "Height", "int", 1, 8192, 1),
          number_option("fps", "Frame rate", "int", 1, 60, 1),
          std::move(css),
          new_kind_option("reroute_audio", "Control audio in Corvalith", "bool")};
}

// One switch splits the panel in two. A local file gets the file field, looping, clearing at the
// end and speed. An address gets the input, its format, the reconnect delay and the FFmpeg
// options. Starting over, letting go of the file and hardware decoding show in both cases. A new
// option that makes sense on one side needs the matching condition.
KindOptions media_file() {
  return {new_kind_option("is_local_file", "From a file on this computer", "bool"),
          shown(with_file_filter(new_kind_option("local_file", "File", "path"), kMediaSourceFiles), "is_local_file", true),
          shown(new_kind_option("input", "Address", "text"), "is_local_file", false),
          shown(new_kind_option("input_format", "Format", "text"), "is_local_file", false),
          shown(with_suffix(number_option("reconnect_delay_sec", "Reconnect after", "int", 1, 60, 1), " s"),
                "is_local_file", false),
          shown(new_kind_option("ffmpeg_options", "FFmpeg options", "text"), "is_local_file", false),
          shown(new_kind_option("looping", "Loop", "bool"), "is_local_file", true),
          new_kind_option("restart_on_activate", "Start over when shown", "bool"),
          new_kind_option("close_when_inactive", "Let go of the file when hidden", "bool"),
          shown(new_kind_option("clear_on_media_end", "Clear when it ends", "bool"), "is_local_file", true),
          new_kind_option("hw_decode", "Hardware decoding", "bool"),
          shown(with_suffix(as_slider(number_option("speed_percent", "Speed", "int", 1, 200, 1)), "%"), "is_local_file",
                true)};
}

// The file filter comes from with_media_files, not from the media source's shorter list above. The
// shuffle switch is stored under shuffle here but under randomize in the slide show, so a helper
// shared by the two would have to take the key.
KindOptions playlist() {
  return {with_media_files(new_kind_option("playlist", "Playlist", "editable_list")),
          new_kind_option("loop", "Loop", "bool"), new_kind_option("shuffle", "Shuffle playlist", "bool")};
}

// The mode decides between a length and a time of day. The longest length is 1440 minutes and 59
// seconds, 86459 s or just over a day. The time of day is plain text, so its form is not checked
// by the panel.
KindOptions countdown() {
  return {list_option("mode", "Count", {{"For a set time", "for"}, {"Until a time of day", "until"}}),
          shown(number_option("minutes", "Minutes", "int", 0, 1440, 1), "mode", "for"),
          shown(number_option("seconds", "Seconds", "int", 0, 59, 1), "mode", "for"),
          shown(new_kind_option("until", "Time of day (21:30)", "text"), "mode", "until"),
          new_kind_option("before", "Before the time", "text"),
          new_kind_option("end", "When it ends", "text"),
          new_kind_option("font", "Font", "font"),
          new_kind_option("color1", "Colour", "color_alpha"),
          new_kind_option("outline", "Outline", "bool"),
          new_kind_option("drop_shadow", "Shadow", "bool")};
}

// The path here is a dotted way to a value in the answer, such as data.viewers, and not a file, so
// it is a text field. The braces in the label show where the value goes in the words. The interval
// runs from 5 s to 3600 s, one hour.
KindOptions web_text() {
  return {new_kind_option("url", "Address", "text"),
          new_kind_option("path", "Value (data.viewers)", "text"),
          new_kind_option("words", "Text ({} is the value)", "text"),
          with_suffix(number_option("every", "Every", "int", 5, 3600, 1), "s"),
          new_kind_option("font", "Font", "font"),
          new_kind_option("color1", "Colour", "color_alpha"),
          new_kind_option("outline", "Outline", "bool"),
          new_kind_option("drop_shadow", "Shadow", "bool")};
}

KindOptions input_overlay() {
  // Each pair is a label and its stored value. The value fps stands for the shooter layout here
  // and has nothing to do with a frame rate. The value custom is what makes the field for your own
  // keys appear, so the two must stay the same.
  const std::vector<std::pair<std::string, json::Value>> layouts = {{"WASD and mouse", "wasd"},
                                                                    {"Arrow keys", "arrows"},
                                                                    {"Shooter", "fps"},
                                                                    {"Mouse buttons", "mouse"},
                                                                    {"Your own", "custom"}};
  return {list_option("layout", "Keys", choice_items_from_pairs(layouts)),
          shown(new_kind_option("keys", "Your keys (W / A S D)", "text"), "layout", "custom"),
          with_suffix(as_slider(number_option("size", "Size", "int", 16, 256, 1)), "px"),
          new_kind_option("color_rest", "Key", "color_alpha"),
          new_kind_option("color_held", "Held", "color_alpha"),
          new_kind_option("color_text", "Letters", "color_alpha")};
}

// The list of what to listen to holds a single choice, the sound on air. The bars run from 8 to
// 64, and the smallest picture is 16 by 8.
KindOptions visualizer() {
  return {list_option("source", "Listen to", {{"Sound on air", ""}}),
          as_slider(number_option("bars", "Bars", "int", 8, 64, 1)),
          number_option("width", "Width", "int", 16, 3840, 1),
          number_option("height", "Height", "int", 8, 2160, 1),
          new_kind_option("color", "Colour", "color_alpha"),
          new_kind_option("mirror", "From the middle", "bool")};
}

// The source list has no choices here, because nothing passed to this function says which sources
// exist.
KindOptions clone() {
  return {list_option("clone", "Source", {}), new_kind_option("filters", "Include its filters", "bool")};
}

// A single switch, with no file or length to set.
KindOptions replay() { return {new_kind_option("switch", "Show its scene while it plays", "bool")}; }

}  // namespace

// Finds the panel by exact kind id and builds it afresh on each call. The ids don't overlap, so
// the order of the tests doesn't matter. An empty optional means the kind has no panel here, so a
// new kind needs a line of its own before the end.
std::optional<KindOptions> source_kind_options(std::string_view kind) {
  // Ids with and without a version ending share one panel, so a scene that holds an older id gets
  // the same settings as a newer one.
  if (one_of(kind, std::array<std::string_view, 3>{"color_source", "color_source_v2", "color_source_v3"})) return colour();
  if (kind == "image_source") return image();
  if (one_of(kind, std::array<std::string_view, 3>{"slideshow", "slideshow_v2", "image_slide_show"})) return slideshow();
  if (kind == "text_ft2_source" || kind == "text_ft2_source_v2") return text();
  if (kind == "browser_source" || kind == "corvalith_web") return web_page();
  if (kind == "ffmpeg_source") return media_file();
  if (kind == "vlc_source") return playlist();
  if (kind == "corvalith_countdown") return countdown();
  if (kind == "corvalith_web_text") return web_text();
  if (kind == "corvalith_inputs") return input_overlay();
  if (kind == "corvalith_visualizer") return visualizer();
  if (kind == "corvalith_clone") return clone();
  if (kind == "corvalith_replay") return replay();
  return std::nullopt;
}

}  // namespace corvalith::studio
