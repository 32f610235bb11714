// Field lists of the commands of venue lists, images, rankings, deliveries and file upload.
#include "titlecmd/cmd_engine.h"
#include "titlecmd/netdata_commands.h"

template <class S, class V> void NetDataImginfoRequest::fields(S& s, V& v) {
    (void)s;
    (void)v;
}
QVD_NETDATA_DEFINE(NetDataImginfoRequest, "imginfo_request")

template <class S, class V> void NetDataImginfoResponse::fields(S& s, V& v) {
    v.i32("image_list_id", s.image_list_id);
    v.text("image_open_time", s.image_open_time, 21);
    v.text("image_close_time", s.image_close_time, 21);
    v.text("image_release_time", s.image_release_time, 21);
    v.i32("image_dl_interval", s.image_dl_interval);
    v.text("image_filelist", s.image_filelist, 1024);
}
QVD_NETDATA_DEFINE(NetDataImginfoResponse, "imginfo_response")

template <class S, class V> void NetDataImageRequest::fields(S& s, V& v) {
    v.i32("image_file_id", s.image_file_id);
    v.i32("image_file_section", s.image_file_section);
    v.i32("image_file_size", s.image_file_size);
}
QVD_NETDATA_DEFINE(NetDataImageRequest, "image_request")

template <class S, class V> void NetDataImageResponse::fields(S& s, V& v) {
    v.text("image_file_binary", s.image_file_binary, 65535, cmd::kContent);
    v.i32("image_file_size", s.image_file_size);
    v.i32("image_crc", s.image_crc);
}
QVD_NETDATA_DEFINE(NetDataImageResponse, "image_response")

template <class S, class V> void NetDataNgwordRequest::fields(S& s, V& v) {
    (void)s;
    (void)v;
}
QVD_NETDATA_DEFINE(NetDataNgwordRequest, "ngword_request")

template <class S, class V> void NetDataNgwordResponse::fields(S& s, V& v) {
    v.text("ng_word", s.ng_word, 16384);
}
QVD_NETDATA_DEFINE(NetDataNgwordResponse, "ngword_response")

template <class S, class V> void NetDataRankRequest::fields(S& s, V& v) {
    v.text("ranking_flag", s.ranking_flag, 8);
}
QVD_NETDATA_DEFINE(NetDataRankRequest, "rank_request")

template <class S, class V> void NetDataRankResponse::fields(S& s, V& v) {
    v.text("ranking_flag", s.ranking_flag, 8);
    v.i32("ranking_data_version", s.ranking_data_version);
    v.text("ranking_start", s.ranking_start, 21);
    v.text("ranking_end", s.ranking_end, 21);
    v.i32("ranking_is_compleat", s.ranking_is_compleat);
    v.i32("ranking_month", s.ranking_month);
    v.text("ranking_param", s.ranking_param, 65536);
}
QVD_NETDATA_DEFINE(NetDataRankResponse, "rank_response")

template <class S, class V> void NetDataFileRequest::fields(S& s, V& v) {
    v.text("file_file_name", s.file_file_name, 256);
    v.i32("file_command_id", s.file_command_id);
    v.text("file_date", s.file_date, 21);
    v.i32("file_file_index", s.file_file_index);
    v.i32("file_file_count", s.file_file_count);
    v.i32("file_index", s.file_index);
    v.i32("file_all_count", s.file_all_count);
    v.i32("file_crc", s.file_crc);
    v.text("file_image", s.file_image, 65536, cmd::kContent);
}
QVD_NETDATA_DEFINE(NetDataFileRequest, "file_request")

template <class S, class V> void NetDataFileResponse::fields(S& s, V& v) {
    v.i32("file_file_index", s.file_file_index);
    v.i32("file_index", s.file_index);
}
QVD_NETDATA_DEFINE(NetDataFileResponse, "file_response")

template <class S, class V> void NetDataPlacesRequest::fields(S& s, V& v) {
    (void)s;
    (void)v;
}
QVD_NETDATA_DEFINE(NetDataPlacesRequest, "places_request")

template <class S, class V> void NetDataPlacesResponse::fields(S& s, V& v) {
    v.text("placelist_update", s.placelist_update, 21);
    v.text("placelist", s.placelist, 65536);
}
QVD_NETDATA_DEFINE(NetDataPlacesResponse, "places_response")

template <class S, class V> void NetDataNicknameRequest::fields(S& s, V& v) {
    (void)s;
    (void)v;
}
QVD_NETDATA_DEFINE(NetDataNicknameRequest, "nickname_request")

template <class S, class V> void NetDataNicknameResponse::fields(S& s, V& v) {
    v.text("nickname_update", s.nickname_update, 21);
    v.text("nickname_perts_string", s.nickname_perts_string, 65535, cmd::kEscapeOnly);
}
QVD_NETDATA_DEFINE(NetDataNicknameResponse, "nickname_response")

template <class S, class V> void NetDataDelivinstRequest::fields(S& s, V& v) {
    (void)s;
    (void)v;
}
QVD_NETDATA_DEFINE(NetDataDelivinstRequest, "delivinst_request")

template <class S, class V> void NetDataDelivinstResponse::fields(S& s, V& v) {
    v.i32("instruction_id", s.instruction_id);
    v.text("instruction_order_time", s.instruction_order_time, 21);
    v.text("instruction_release_time", s.instruction_release_time, 21);
    v.i32s("instruction_interval", s.instruction_interval);
    v.i32s("instruction_cloud", s.instruction_cloud);
    v.i32("instruction_part_size", s.instruction_part_size);
    v.i32("instruction_report_interval", s.instruction_report_interval);
    v.i32("instruction_flag", s.instruction_flag);
    v.text("instruction_partition", s.instruction_partition, 65535);
}
QVD_NETDATA_DEFINE(NetDataDelivinstResponse, "delivinst_response")

template <class S, class V> void NetDataDelivreportRequest::fields(S& s, V& v) {
    v.i32("report_type", s.report_type);
    v.text("report_string", s.report_string, 65535);
}
QVD_NETDATA_DEFINE(NetDataDelivreportRequest, "delivreport_request")
