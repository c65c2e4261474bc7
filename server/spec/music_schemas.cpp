// The music settings and the music view as their routes read and change them.
#include "server/spec/schema_groups.hpp"

namespace corvalith::server::spec {

namespace {

// Builds the members that MusicConfig and MusicConfigPatch share, so the two can't drift apart. No
// member is made required here; the caller that needs a full object appends its own req list to
// the schema it gets back.
Schema music_members(Schema s) {
  // s has a name and so is an lvalue here; the move hands it to the chain as an rvalue, and s
  // isn't read again afterwards.
  return std::move(s)
      .prop("beat_input", or_null("string").max_len(256).desc(
                              "The audio source whose level is the beat, up to 256 characters on one line; blank or "
                              "null: no beat."))
      .prop("song", text()
                        .one_of_texts({"off", "player", "file"})
                        .desc("Where the song's name comes from: nowhere, the system's media player, or a text file."))
      .prop("file", or_null("string").max_len(1024).desc(
                        "The full path of the .txt file a now-playing tool writes; needed when song is file. Blank or "
                        "null: none."));
}

}  // namespace

// The names given to add are the ones that ref uses below. Both are plain text, so renaming a
// schema means changing its refs by hand; the compiler won't notice a mismatch.
SchemaMap music_schemas() {
  SchemaMap m;
  m.add("MusicConfig",
        music_members(object().desc("The music settings in force.")).req({"beat_input", "song", "file"}));
  // Without a req list even an empty object fits, and {"song":"off"} changes one setting alone.
  m.add("MusicConfigPatch",
        music_members(object().desc("The members to change, each of the kind of its value in force; the others keep "
                                    "their value, unknown ones are ignored.")));
  // The nullable members are required as well: a player without a title sends "title": null rather
  // than dropping the key.
  m.add("MusicNowPlaying", object()
                               .desc("What plays now as the music player sees it.")
                               .prop("playing", boolean())
                               .prop("level", or_null("number").desc("The beat's level, 0 to 1, to two decimals; 0 "
                                                                     "while nothing plays."))
                               .prop("title", or_null("string"))
                               .prop("artist", or_null("string"))
                               .req({"playing", "level", "title", "artist"}));
  m.add("MusicView", object()
                         .desc("The music settings with what plays now and why the beat or the song can't be read.")
                         .prop("config", ref("MusicConfig"))
                         .prop("now", ref("MusicNowPlaying"))
                         .prop("beat_problem", or_null("string").desc("A sentence for the user; null: the beat works."))
                         .prop("song_problem", or_null("string").desc("A sentence for the user; null: the song works."))
                         .req({"config", "now", "beat_problem", "song_problem"}));
  return m;
}

}  // namespace corvalith::server::spec
