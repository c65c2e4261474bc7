#include "core/support/support_report.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

CORVALITH_JSON_ENUM_FORM(Severity, "critical", "warning", "info")

CORVALITH_JSON_RECORD_FORM(LikelyCause, "LikelyCause",
                           json::field("severity", &LikelyCause::severity),
                           json::field("code", &LikelyCause::code),
                           json::field("title", &LikelyCause::title),
                           json::field("detail", &LikelyCause::detail),
                           json::field("recommendation", &LikelyCause::recommendation));

CORVALITH_JSON_RECORD_FORM(AppInfo, "AppInfo",
                           json::field("version", &AppInfo::version),
                           json::field("os", &AppInfo::os),
                           json::field("arch", &AppInfo::arch),
                           json::field("build_mode", &AppInfo::build_mode));

CORVALITH_JSON_RECORD_FORM(OsInfo, "OsInfo",
                           json::field("name", &OsInfo::name),
                           json::field("version", &OsInfo::version),
                           json::field("long_version", &OsInfo::long_version),
                           json::field("kernel_version", &OsInfo::kernel_version));

CORVALITH_JSON_RECORD_FORM(GpuInfo, "GpuInfo",
                           json::field("name", &GpuInfo::name),
                           json::field("backend", &GpuInfo::backend),
                           json::field("device_type", &GpuInfo::device_type),
                           json::field("driver", &GpuInfo::driver),
                           json::field("driver_info", &GpuInfo::driver_info),
                           json::field("is_software", &GpuInfo::is_software),
                           json::field("active_renderer", &GpuInfo::active_renderer, json::kDefault));

CORVALITH_JSON_RECORD_FORM(EncoderInfo, "EncoderInfo",
                           json::field("id", &EncoderInfo::id),
                           json::field("label", &EncoderInfo::label),
                           json::field("hardware", &EncoderInfo::hardware),
                           json::field("codec", &EncoderInfo::codec),
                           json::field("selected", &EncoderInfo::selected));

CORVALITH_JSON_RECORD_FORM(AudioDeviceInfo, "AudioDeviceInfo",
                           json::field("kind", &AudioDeviceInfo::kind),
                           json::field("name", &AudioDeviceInfo::name),
                           json::field("is_default", &AudioDeviceInfo::is_default),
                           json::field("sample_rate_hz", &AudioDeviceInfo::sample_rate_hz, json::kDefault),
                           json::field("supported_sample_rates_hz", &AudioDeviceInfo::supported_sample_rates_hz),
                           json::field("channels", &AudioDeviceInfo::channels, json::kDefault));

CORVALITH_JSON_RECORD_FORM(AudioInfo, "AudioInfo",
                           json::field("studio_sample_rate_hz", &AudioInfo::studio_sample_rate_hz),
                           json::field("monitoring_device", &AudioInfo::monitoring_device, json::kDefault),
                           json::field("devices", &AudioInfo::devices),
                           json::field("enumeration_supported", &AudioInfo::enumeration_supported));

CORVALITH_JSON_RECORD_FORM(CrashArtifact, "CrashArtifact",
                           json::field("filename", &CrashArtifact::filename),
                           json::field("modified_ms", &CrashArtifact::modified_ms, json::kDefault),
                           json::field("size_bytes", &CrashArtifact::size_bytes),
                           json::field("kind", &CrashArtifact::kind),
                           json::field("included_in_zip", &CrashArtifact::included_in_zip),
                           json::field("summary", &CrashArtifact::summary, json::kDefault));

CORVALITH_JSON_RECORD_FORM(SupportReport, "SupportReport",
                           json::field("generated_at", &SupportReport::generated_at),
                           json::field("likely_causes", &SupportReport::likely_causes),
                           json::field("app", &SupportReport::app),
                           json::field("os", &SupportReport::os),
                           json::field("gpu", &SupportReport::gpu),
                           json::field("encoders", &SupportReport::encoders),
                           json::field("audio", &SupportReport::audio),
                           json::field("last_streams", &SupportReport::last_streams),
                           json::field("crashes", &SupportReport::crashes),
                           json::field("connectors", &SupportReport::connectors),
                           json::field("logs_included", &SupportReport::logs_included),
                           json::field("disk_free_mb", &SupportReport::disk_free_mb, json::kDefault),
                           json::field("safe_mode", &SupportReport::safe_mode),
                           json::field("unclean_exit", &SupportReport::unclean_exit));

}  // namespace corvalith::core
