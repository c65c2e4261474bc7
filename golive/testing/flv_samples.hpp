// Tests only: small FLV tag bodies built by hand (AVC sequence headers around
// made-up SPS units, coded frames, AAC).
#pragma once

#include <cstdint>
#include <vector>

#include "golive/testing/bit_writer.hpp"
#include "golive/wire/bytes.hpp"

namespace corvalith::golive::testing {

struct SpsFields {
  std::uint32_t profile = 66;
  std::uint32_t width_mbs_minus1 = 119;
  std::uint32_t height_units_minus1 = 67;
  bool frame_mbs_only = true;
  std::uint32_t crop_left = 0, crop_right = 0, crop_top = 0, crop_bottom = 4;
};

// An SPS NAL unit (header byte 0x67 included), baseline-style fields.
inline Bytes sps_nal(const SpsFields& f) {
  BitWriter w;
  w.bits(f.profile, 8);
  w.bits(0, 8);
  w.bits(40, 8);
  w.ue(0);  // seq_parameter_set_id
  if (f.profile == 100) {
    w.ue(1);        // chroma_format_idc
    w.ue(0);        // bit depths
    w.ue(0);
    w.bits(0, 1);   // qpprime
    w.bits(0, 1);   // no scaling matrix
  }
  w.ue(0);  // log2_max_frame_num_minus4
  w.ue(0);  // pic_order_cnt_type
  w.ue(0);  // log2_max_pic_order_cnt_lsb_minus4
  w.ue(1);  // max_num_ref_frames
  w.bits(0, 1);
  w.ue(f.width_mbs_minus1);
  w.ue(f.height_units_minus1);
  w.bits(f.frame_mbs_only ? 1 : 0, 1);
  if (!f.frame_mbs_only) w.bits(0, 1);
  w.bits(1, 1);  // direct_8x8_inference_flag
  const bool crop = f.crop_left || f.crop_right || f.crop_top || f.crop_bottom;
  w.bits(crop ? 1 : 0, 1);
  if (crop) {
    w.ue(f.crop_left);
    w.ue(f.crop_right);
    w.ue(f.crop_top);
    w.ue(f.crop_bottom);
  }
  w.bits(0, 1);  // no VUI
  Bytes nal{0x67};
  const auto body = w.finish();
  nal.insert(nal.end(), body.begin(), body.end());
  return nal;
}

inline const Bytes kPps{0x68, 0xCE, 0x3C, 0x80};

// A legacy AVC sequence header holding these SPS entries and one PPS.
inline Bytes avc_sequence_header(const std::vector<Bytes>& sps_list, const Bytes& pps = kPps) {
  Bytes t{0x17, 0x00, 0x00, 0x00, 0x00, 0x01, 0x42, 0x00, 0x28, 0xFF,
          static_cast<std::uint8_t>(0xE0 | sps_list.size())};
  for (const auto& s : sps_list) {
    put_u16(t, static_cast<std::uint32_t>(s.size()));
    put_bytes(t, s);
  }
  put_u8(t, 1);
  put_u16(t, static_cast<std::uint32_t>(pps.size()));
  put_bytes(t, pps);
  return t;
}

// A legacy AVC frame of NAL units with 4-byte lengths.
inline Bytes avc_frame(bool keyframe, std::int32_t cts, const std::vector<Bytes>& nals) {
  Bytes t{static_cast<std::uint8_t>(keyframe ? 0x17 : 0x27), 0x01};
  put_u24(t, static_cast<std::uint32_t>(cts) & 0xFFFFFF);
  for (const auto& n : nals) {
    put_u32(t, static_cast<std::uint32_t>(n.size()));
    put_bytes(t, n);
  }
  return t;
}

// An AAC sequence header for AAC-LC at a sampling index with a channel count.
inline Bytes aac_sequence_header(unsigned sampling_index = 3, unsigned channels = 2, unsigned object_type = 2) {
  return Bytes{0xAF, 0x00, static_cast<std::uint8_t>(object_type << 3 | sampling_index >> 1),
               static_cast<std::uint8_t>((sampling_index & 1) << 7 | channels << 3)};
}

inline Bytes aac_frame(const Bytes& raw) {
  Bytes t{0xAF, 0x01};
  put_bytes(t, raw);
  return t;
}

}  // namespace corvalith::golive::testing
