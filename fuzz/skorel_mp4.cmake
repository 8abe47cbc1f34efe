# MP4 writer: the Annex B splitter and parameter set readers, and whole recordings.
camtally_fuzz_target(fuzz_mp4_annexb fuzz_mp4_annexb.cpp skorel_internal)
camtally_fuzz_target(fuzz_mp4_writer fuzz_mp4_writer.cpp skorel_internal)
